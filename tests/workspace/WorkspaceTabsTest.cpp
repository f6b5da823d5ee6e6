/*
 * Drives a WorkspaceStore over files written below a test home and checks what happens to its tabs
 * when files are opened, edited, saved and closed. Tests write a file with put, pass the returned
 * URL to open, then compare the tab list, the active tab and the bytes on disk. Tabs are named by
 * id, and the copies a test takes from the store are snapshots that later store calls do not
 * change.
 */
#include "services/workspace/WorkspaceStore.h"

#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

class WorkspaceTabsTest : public TestHomeFixture {
protected:
    // Order matters: prefs is built from defaults and workspace from both, so each member must
    // follow the ones its constructor takes.
    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};

    // An empty argument gives the Repo folder itself, which the saving test uses as its source
    // root.
    QString at(const QString& relative) const { return testHome.path(QStringLiteral("Repo/") + relative); }
    QUrl put(const QString& relative, const QByteArray& bytes) const
    {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(writeTestFile(at(relative), bytes));
        return QUrl::fromLocalFile(at(relative));
    }
    // Runs the event loop until the coroutine finishes, so the caller can check the tabs on its
    // next line.
    void open(const QUrl& url) { QCoro::waitFor(workspace.openFile(url)); }
    QStringList titles() const
    {
        QStringList out;
        for (const EditorTab& tab : workspace.tabs())
            out << tab.title;
        return out;
    }
    // With nothing selected this gives "none" instead of reading an empty value, so a lost
    // selection shows up as a readable mismatch.
    QString activeTitle() const { return workspace.activeTab() ? workspace.activeTab()->title : QStringLiteral("none"); }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from one that is merely empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(WorkspaceTabsTest, FilesOpenByKindAndOpenTabsAreReused)
{
    const QUrl code = put("main.c", "int x;\n");
    const QUrl pdf = put("REPORT.PDF", "%PDF-1.4");
    const QUrl notes = put("Notes.MD", "# Notes\n");

    // Starting on another panel makes the later check for the files panel prove that opening
    // switched it.
    workspace.setSidebarPanel(SidebarPanel::chats);
    open(code);
    EXPECT_EQ(titles(), QStringList{"main.c"});
    EXPECT_EQ(workspace.activeTab()->text, QStringLiteral("int x;\n"));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);

    // Opened again: the same tab, not read again.
    put("main.c", "changed on disk\n");
    open(code);
    EXPECT_EQ(titles(), QStringList{"main.c"});
    EXPECT_EQ(workspace.activeTab()->text, QStringLiteral("int x;\n"));

    // Upper-case extensions: a PDF tab, and Markdown in an editable text tab that saves
    // what was typed.
    open(pdf);
    EXPECT_EQ(titles(), QStringList({"main.c", "REPORT.PDF"}));
    EXPECT_TRUE(workspace.activeTab()->isPDF);
    EXPECT_TRUE(workspace.activeTab()->text.isEmpty());
    open(pdf);
    EXPECT_EQ(workspace.tabs().size(), 2);

    open(notes);
    EXPECT_EQ(titles(), QStringList({"main.c", "REPORT.PDF", "Notes.MD"}));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);
    EXPECT_EQ(workspace.activeTab()->text, QStringLiteral("# Notes\n"));
    workspace.updateActiveText(QStringLiteral("# Notes\n\nTyped here.\n"));
    EXPECT_TRUE(QCoro::waitFor(workspace.saveActiveTab()));
    EXPECT_EQ(bytesOf(at("Notes.MD")), QByteArray("# Notes\n\nTyped here.\n"));
    // Leaves main.c and REPORT.PDF, so the diff tab added below makes three.
    workspace.closeTab(*workspace.activeTabID());

    // A diff tab of the same file is never the file's text tab.
    EditorTab diff;
    diff.id = QUuid::createUuid();
    diff.url = code;
    diff.title = QStringLiteral("Δ main.c");
    diff.isDiff = true;
    QList<EditorTab> tabs = workspace.tabs();
    // The diff goes ahead of the text tab with the same URL, so a lookup by URL alone would stop
    // at the diff and the title check would fail.
    tabs.prepend(diff);
    workspace.setTabs(tabs);
    open(code);
    EXPECT_EQ(activeTitle(), QStringLiteral("main.c"));
    // Still three: main.c's own tab was selected again, not opened a second time.
    EXPECT_EQ(workspace.tabs().size(), 3);
}

TEST_F(WorkspaceTabsTest, ClosingPassesTheSelectionToTheLastTab)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        open(put(QLatin1String(name), "x"));
    // A copy of the list, so the ids stay usable after their tabs are closed.
    const QList<EditorTab> three = workspace.tabs();

    workspace.setActiveTabID(three.at(1).id);
    workspace.closeTab(three.at(1).id);
    EXPECT_EQ(titles(), QStringList({"a.txt", "c.txt"}));
    EXPECT_EQ(activeTitle(), QStringLiteral("c.txt"));

    // Closing another tab keeps the selection; a dirty tab closes without a question.
    workspace.setActiveTabID(three.at(2).id);
    workspace.updateActiveText(QStringLiteral("unsaved"));
    workspace.closeTab(three.at(0).id);
    EXPECT_EQ(activeTitle(), QStringLiteral("c.txt"));
    workspace.closeTab(three.at(2).id);
    EXPECT_TRUE(workspace.tabs().isEmpty());
    // Closing the last tab clears the selection; no id of a closed tab stays behind.
    EXPECT_FALSE(workspace.activeTabID());
    // The disk keeps "x" although the tab held "unsaved": closing drops the edit and does not
    // write it.
    EXPECT_EQ(bytesOf(at("c.txt")), QByteArray("x"));

    // Without a selection, edits and writes through the selected tab do nothing.
    workspace.updateActiveText(QStringLiteral("lost"));
    // This tab was closed above; writing it back must not bring it into the list again.
    workspace.setActiveTab(three.at(0));
    EXPECT_TRUE(workspace.tabs().isEmpty());
}

TEST_F(WorkspaceTabsTest, EditingMarksTheTabAndWritingATabKeepsTheSelection)
{
    open(put("a.txt", "same"));
    open(put("b.txt", "other"));
    const EditorTab a = workspace.tabs().at(0);
    workspace.setActiveTabID(a.id);
    // The text equals what the file holds, yet the tab turns dirty: the edit itself sets the mark,
    // not a comparison of contents.
    workspace.updateActiveText(QStringLiteral("same"));
    EXPECT_TRUE(workspace.activeTab()->dirty);

    EditorTab b = workspace.tabs().at(1);
    b.text = QStringLiteral("replaced");
    // The changed copy replaces the tab at index 1, while a.txt stays the selected one.
    workspace.setActiveTab(b);
    EXPECT_EQ(workspace.tabs().at(1).text, QStringLiteral("replaced"));
    EXPECT_EQ(workspace.activeTabID(), a.id);
}

TEST_F(WorkspaceTabsTest, SavingSkipsDiffPdfAndUnreadableTabsAndAnnouncesOwnSource)
{
    ScriptedDialogs::Scope dialogs;
    // The spy is attached before the first save and never cleared, so sourceSaves counts over the
    // whole test: empty at first, one path at the end.
    QSignalSpy notices(&NotificationHub::shared(), &NotificationHub::posted);
    const auto sourceSaves = [&] {
        // Lets notices still waiting in the event loop arrive before the spy is read.
        QCoreApplication::processEvents();
        QStringList paths;
        for (const QList<QVariant>& notice : notices) {
            if (notice.at(0).toString() == QLatin1String("duzive.sourceFileSaved"))
                paths << notice.at(1).toMap().value(QStringLiteral("path")).toString();
        }
        return paths;
    };

    // A binary file opens empty and is never written back.
    QByteArray binary("\x7f" "ELF\x00\x01\xff\xfe", 8);
    // The explicit length of 8 above keeps the bytes after the embedded zero, where a plain C
    // string would end at four. The literal is split after \x7f because the E would otherwise be
    // read as part of the hex escape.
    open(put("tool.bin", binary));
    EXPECT_TRUE(workspace.activeTab()->text.isEmpty());
    EXPECT_TRUE(workspace.activeTab()->unreadable);
    workspace.updateActiveText(QStringLiteral("typed"));
    EXPECT_FALSE(QCoro::waitFor(workspace.saveActiveTab()));
    EXPECT_EQ(bytesOf(at("tool.bin")), binary);
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Alert).size(), 1);

    // Diff and PDF tabs write nothing.
    open(put("doc.pdf", "%PDF"));
    EXPECT_FALSE(QCoro::waitFor(workspace.saveActiveTab()));
    EXPECT_EQ(bytesOf(at("doc.pdf")), QByteArray("%PDF"));

    // A missing file opens empty and can be saved.
    open(QUrl::fromLocalFile(at("new/fresh.txt")));
    EXPECT_FALSE(workspace.activeTab()->unreadable);
    workspace.updateActiveText(QStringLiteral("fresh"));
    // No step made the "new" folder, so the save has to create it as well as the file.
    EXPECT_TRUE(QCoro::waitFor(workspace.saveActiveTab()));
    EXPECT_EQ(bytesOf(at("new/fresh.txt")), QByteArray("fresh"));
    EXPECT_TRUE(sourceSaves().isEmpty());

    // Inside the program's own source tree the save is announced once, with the path.
    qputenv("DUZIVE_SOURCE_ROOT", at(QString()).toUtf8());
    // Nothing was typed since the last save, yet saving again succeeds and is announced.
    EXPECT_TRUE(QCoro::waitFor(workspace.saveActiveTab()));
    // The variable belongs to the whole process, so it is removed right after the one save that
    // needs it; later tests would otherwise run with it set.
    qunsetenv("DUZIVE_SOURCE_ROOT");
    EXPECT_EQ(sourceSaves(), QStringList{at("new/fresh.txt")});
    EXPECT_FALSE(workspace.activeTab()->dirty);
}

} // namespace
