/*
 * Runs the editor area on a real workspace store and checks that strip, header and code view agree
 * with it. Files are opened or written through the store, while selecting, typing, saving and
 * closing go through the widgets, so changes are followed in both directions. The area is built by
 * the first call that needs it; files opened earlier are there from the start, later ones arrive
 * in a living view. Test files live under `Repo` in the test home, and alerts are caught by the
 * scripted dialogs.
 */
#include "views/workbench/EditorAreaView.h"

#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/workbench/CodeCanvasView.h"
#include "views/workbench/EditorTabHeader.h"
#include "views/workbench/EditorTabStrip.h"
#include "views/workbench/PDFTabChrome.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QLabel>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

namespace {

class EditorAreaViewTest : public TestHomeFixture {
protected:
    QString at(const QString& relative) const { return testHome.path(QStringLiteral("Repo/") + relative); }
    // Uses EXPECT because the fatal ASSERT macros only compile in functions that return void. A
    // failed write is reported and the test goes on.
    QUrl put(const QString& relative, const QByteArray& bytes) const
    {
        EXPECT_TRUE(writeTestFile(at(relative), bytes));
        return QUrl::fromLocalFile(at(relative));
    }
    // Waits for the coroutine to finish, so the tab is in the store when this returns.
    void open(const QUrl& url) { QCoro::waitFor(workspace.openFile(url)); }
    // Every helper that touches the strip comes through here, so the first such call in a test
    // decides how many tabs the area is built with.
    EditorAreaView& area()
    {
        if (!m_area) {
            m_area = std::make_unique<EditorAreaView>(workspace);
            m_area->resize(800, 500);
            m_area->show();
        }
        return *m_area;
    }
    EditorTabStrip& strip() { return *area().tabStrip(); }
    // The titles as the strip draws them, left to right, each tab beside the one before.
    QStringList shownTitles()
    {
        QCoreApplication::processEvents();
        QList<int> order;
        for (int i = 0; i < strip().count(); ++i)
            order << i;
        // Sorted by where each tab is drawn, not by index. Comparing the result with
        // stripTitles(), which goes by index, shows whether the screen and the list agree.
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return strip().tabRect(a).x() < strip().tabRect(b).x(); });
        QStringList titles;
        for (qsizetype k = 0; k < order.size(); ++k) {
            if (k > 0) {
                // QRect::right() is left + width - 1, so a tab at 0 with width 80 ends at 79 and
                // its neighbour has to start at 80. A gap or an overlap fails here.
                EXPECT_EQ(strip().tabRect(order[k]).left(), strip().tabRect(order[k - 1]).right() + 1) << k;
            }
            titles << strip().title(order[k]);
        }
        return titles;
    }
    QStringList stripTitles() { return strip().titles(); }
    // The colour the strip paints behind tab `index`, left of its title (the area widened
    // first when the tab lies beyond it).
    QRgb tabBackground(int index)
    {
        if (strip().tabRect(index).right() >= strip().width()) {
            // tabRect() moves with the scrolling, so the offset is added back to get the tab's
            // place in the whole row: a right edge at 900 with an offset of 200 asks for 900 + 200
            // + 40 = 1140. Activating the layout gives the strip its new width now, not at a later
            // event.
            area().resize(strip().tabRect(index).right() + strip().scrollOffset() + 40, area().height());
            area().layout()->activate();
        }
        // Read again after the resize, because a wider strip may scroll differently. The logical
        // position is used as an image pixel, which holds at a device pixel ratio of 1.
        const QRect tab = strip().tabRect(index);
        return strip().grab().toImage().pixel(tab.left() + 3, tab.top() + 3);
    }
    // A left click on tab `index` (beside its title) or on its close mark.
    void clickTab(int index) { QTest::mouseClick(&strip(), Qt::LeftButton, {}, strip().tabRect(index).topLeft() + QPoint(4, 4)); }
    void clickClose(int index) { QTest::mouseClick(&strip(), Qt::LeftButton, {}, strip().closeRect(index).center()); }
    // Goes straight to the store, since a diff has no file to open. The tab is added before its id
    // is made active, so the active id always names a tab that exists. `dirty` is free to differ
    // from what a diff would normally have.
    void addDiffTab(bool dirty)
    {
        EditorTab tab;
        tab.id = QUuid::createUuid();
        tab.title = QStringLiteral("Δ All changes (+1 -0)");
        tab.text = QStringLiteral("+added line\n-removed line\n");
        tab.isDiff = true;
        tab.dirty = dirty;
        QList<EditorTab> tabs = workspace.tabs();
        tabs.append(tab);
        workspace.setTabs(tabs);
        workspace.setActiveTabID(tab.id);
    }

    ScriptedDialogs::Scope dialogs;
    // Each member is built from those above it. The area comes last, so it is destroyed before the
    // workspace it works on.
    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    std::unique_ptr<EditorAreaView> m_area;
};

TEST_F(EditorAreaViewTest, TwoTabsSelectByClickAndShowTheSelectedFile)
{
    open(put("app.py", "print('a')\n"));
    open(put("main.cpp", "int main() {}\n"));
    EXPECT_EQ(stripTitles(), QStringList({"app.py", "main.cpp"}));
    // Kept only to compare addresses at the end of the test.
    const CodeCanvasView* editor = area().codeView();
    // The file opened last is the active one. The active tab is painted in the editor colour, the
    // others in the panel colour.
    EXPECT_EQ(tabBackground(1), StudioTheme::editor().rgb());
    EXPECT_EQ(area().header()->symbol(), "doc.text");

    clickTab(0);
    EXPECT_EQ(workspace.activeTab()->title, "app.py");
    EXPECT_EQ(tabBackground(0), StudioTheme::editor().rgb());
    EXPECT_EQ(tabBackground(1), StudioTheme::panel().rgb());
    EXPECT_EQ(area().header()->pathLabel()->text(), at("app.py"));
    EXPECT_EQ(area().header()->badge()->text(), "Python");
    EXPECT_EQ(area().header()->symbol(), "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(area().codeView()->text(), "print('a')\n");
    EXPECT_FALSE(area().codeView()->isReadOnly());
    // One editor serves every text tab; what it shows is the selected tab's.
    EXPECT_EQ(area().codeView(), editor);
}

// Many files opened one after another (a run writing a file at every step): one entry
// per tab, in tab order, the earlier ones kept where they were, and the selection and
// closing still right.
TEST_F(EditorAreaViewTest, ManyOpenedFilesKeepTheirTabsInOrder)
{
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("step_%1.txt").arg(i);
        open(put(names.last(), "x\n"));
    }
    // This call builds the area with twelve tabs already in the store; the thirteenth then arrives
    // while the strip is shown.
    ASSERT_EQ(stripTitles(), names);
    QList<QRect> before;
    for (int i = 0; i < strip().count(); ++i)
        before << strip().tabRect(i);
    open(put("step_12.txt", "x\n"));
    names << QStringLiteral("step_12.txt");
    EXPECT_EQ(stripTitles(), names);
    // tabRect() includes the scrolling, so equal rectangles mean that neither the widths nor the
    // scroll offset changed.
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(strip().tabRect(i), before[i]) << i;
    EXPECT_EQ(strip().currentIndex(), names.size() - 1);

    clickTab(3);
    EXPECT_EQ(workspace.activeTab()->title, names[3]);
    EXPECT_EQ(strip().currentIndex(), 3);
    EXPECT_EQ(tabBackground(3), StudioTheme::editor().rgb());
    EXPECT_EQ(tabBackground(strip().count() - 1), StudioTheme::panel().rgb());

    // Closes a tab to the right of the selected one, by its own close mark and without selecting
    // it first.
    clickClose(5);
    QCoreApplication::processEvents();
    names.removeAt(5);
    EXPECT_EQ(stripTitles(), names);
    EXPECT_EQ(strip().count(), names.size());
    EXPECT_EQ(shownTitles(), names);

    // New tabs after a closed one land at the end, on screen too.
    open(put("step_13.txt", "x\n"));
    names << QStringLiteral("step_13.txt");
    EXPECT_EQ(stripTitles(), names);
    EXPECT_EQ(shownTitles(), names);
}

// An agent run writing files step after step: each new file comes last and is selected,
// a file written again keeps its place and is selected with the agent's text, and a tab
// picked in between stays picked until the next write.
TEST_F(EditorAreaViewTest, TabOrderAndSelectionHoldThroughManyAgentWrites)
{
    QStringList names;
    // The store is told only the path, so the file has to be on disk before the call: the text
    // shown in the tab can come from nowhere else.
    const auto write = [&](const QString& name, const QByteArray& text) {
        put(name, text);
        QCoro::waitFor(workspace.agentDidModifyFile(at(name)));
    };
    for (int i = 0; i < 60; ++i) {
        names << QStringLiteral("gen_%1.cpp").arg(i);
        write(names.last(), "// " + names.last().toUtf8() + "\n");
        // Stops at the first wrong selection instead of repeating the failure up to 60 times. The
        // first pass also builds the area, so the other files arrive in a strip already on screen.
        ASSERT_EQ(strip().currentIndex(), i);
    }
    EXPECT_EQ(stripTitles(), names);
    EXPECT_EQ(shownTitles(), names);

    // By now the last tab is selected. Writing an old file again has to move the selection back to
    // index 7 without adding a 61st tab.
    write(names[7], "// again\n");
    EXPECT_EQ(stripTitles(), names);
    EXPECT_EQ(strip().currentIndex(), 7);
    EXPECT_EQ(workspace.activeTab()->title, names[7]);
    EXPECT_EQ(area().codeView()->text(), "// again\n");

    clickTab(2);
    EXPECT_EQ(strip().currentIndex(), 2);
    // Still the text of its first write: the second write to another file did not touch this tab.
    EXPECT_EQ(area().codeView()->text(), "// gen_2.cpp\n");
    names << QStringLiteral("late.cpp");
    write(names.last(), "// late\n");
    EXPECT_EQ(stripTitles(), names);
    EXPECT_EQ(strip().currentIndex(), names.size() - 1);
    EXPECT_EQ(area().codeView()->text(), "// late\n");
    EXPECT_EQ(tabBackground(2), StudioTheme::panel().rgb());
    EXPECT_EQ(tabBackground(strip().currentIndex()), StudioTheme::editor().rgb());
}

TEST_F(EditorAreaViewTest, TypingMarksTheTabAndSaveClearsTheMarks)
{
    const QUrl file = put("sketch.ino", "void setup() {}\n");
    open(file);
    EditorTabHeader* header = area().header();
    EXPECT_EQ(header->symbol(), "cpu");
    EXPECT_FALSE(header->saveButton()->isEnabled());
    // isHidden() reads the mark's own flag, so the answer does not depend on whether its parents
    // are on screen.
    EXPECT_TRUE(header->modifiedMark()->isHidden());

    QPlainTextEdit* editor = area().codeView()->editor();
    editor->moveCursor(QTextCursor::End);
    // The file ends in a newline, so the key starts a new last line and the text becomes "void
    // setup() {}\nx".
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_EQ(stripTitles(), QStringList{"sketch.ino •"});
    EXPECT_FALSE(area().header()->modifiedMark()->isHidden());
    EXPECT_TRUE(area().header()->saveButton()->isEnabled());
    // The key reaches the store's copy of the text at once; the file itself is written only by
    // Save.
    EXPECT_EQ(workspace.activeTab()->text, "void setup() {}\nx");

    area().header()->saveButton()->click();
    // The click only starts the save, so the test waits for the store to clear the flag before it
    // looks at the marks and the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.activeTab()->dirty; }));
    EXPECT_EQ(stripTitles(), QStringList{"sketch.ino"});
    EXPECT_TRUE(area().header()->modifiedMark()->isHidden());
    EXPECT_FALSE(area().header()->saveButton()->isEnabled());
    QFile saved(at("sketch.ino"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "void setup() {}\nx");
}

TEST_F(EditorAreaViewTest, AFailingSaveStaysDirtyAndIsReported)
{
    open(put("Sources/main.swift", "let a = 1\n"));
    QPlainTextEdit* editor = area().codeView()->editor();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("let b = 2"));
    // The file's folder becomes a plain file: the write cannot happen (tests run as root).
    ASSERT_TRUE(QDir(at("Sources")).removeRecursively());
    ASSERT_TRUE(writeTestFile(at("Sources"), "not a folder"));

    area().header()->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->asked(ScriptedDialogs::Kind::Alert).isEmpty(); }));
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Alert).first().title, "Could not save main.swift");
    // A failed save loses nothing: the typed text stays in both the store and the view, the marks
    // stay on, and Save can be pressed again.
    EXPECT_TRUE(workspace.activeTab()->dirty);
    EXPECT_EQ(workspace.activeTab()->text, "let a = 1\nlet b = 2");
    EXPECT_EQ(stripTitles(), QStringList{"main.swift •"});
    EXPECT_FALSE(area().header()->modifiedMark()->isHidden());
    EXPECT_TRUE(area().header()->saveButton()->isEnabled());
    EXPECT_EQ(area().codeView()->text(), "let a = 1\nlet b = 2");
}

TEST_F(EditorAreaViewTest, DiffTabsAreReadOnlyAndNeverSave)
{
    // Made dirty on purpose: Save being disabled then follows from the tab being a diff, not from
    // there being nothing to save.
    addDiffTab(true);
    EditorTabHeader* header = area().header();
    ASSERT_NE(header, nullptr);
    // With no file behind the tab, its title takes the place of the path.
    EXPECT_EQ(header->pathLabel()->text(), "Δ All changes (+1 -0)");
    EXPECT_EQ(header->badge()->text(), "Plain Text");
    EXPECT_EQ(header->symbol(), "doc.text");
    EXPECT_FALSE(header->diffMark()->isHidden());
    EXPECT_FALSE(header->saveButton()->isEnabled());
    EXPECT_TRUE(area().codeView()->isReadOnly());
    EXPECT_EQ(area().codeView()->editor(), nullptr);
    EXPECT_FALSE(EditorTabHeader::canSave(*workspace.activeTab()));

    // A key that would change the diff is refused with a word, and the tab stays as it was.
    const QString shown = area().codeView()->listing()->toPlainText();
    // A copy, not the pointer, so the comparison below is with the text as it was before the key.
    const EditorTab before = *workspace.activeTab();
    QTest::keyClicks(area().codeView()->listing(), "x");
    EXPECT_EQ(area().codeView()->listing()->toPlainText(), shown);
    ASSERT_NE(area().codeView()->refusalNotice(), nullptr);
    EXPECT_TRUE(area().codeView()->refusalNotice()->text().startsWith("Read-only: a diff cannot be edited"));
    EXPECT_EQ(workspace.activeTab()->text, before.text);
}

TEST_F(EditorAreaViewTest, ClosingAnotherTabKeepsTheSelection)
{
    open(put("a.sh", "echo a\n"));
    open(put("b.sh", "echo b\n"));
    open(put("c.sh", "echo c\n"));
    // Opening left c.sh selected; this selects b.sh, the middle tab.
    clickTab(1);
    CodeCanvasView* shown = area().codeView();

    // Closing a.sh moves b.sh from index 1 to 0. The selection has to follow the tab and not the
    // index, and the same code view stays in use.
    clickClose(0);
    EXPECT_EQ(stripTitles(), QStringList({"b.sh", "c.sh"}));
    EXPECT_EQ(workspace.activeTab()->title, "b.sh");
    EXPECT_EQ(area().codeView(), shown);

    // Index 0 is now b.sh, the selected tab itself, so the selection passes to the only tab left.
    clickClose(0);
    EXPECT_EQ(workspace.activeTab()->title, "c.sh");
    EXPECT_EQ(area().codeView()->text(), "echo c\n");
}

TEST_F(EditorAreaViewTest, PdfTabsShowOnlyThePdfAndCopyTakesTheShownText)
{
    // Only the opening bytes of a PDF, which is enough here: the test looks at which widgets
    // appear and which address they get, not at pages.
    open(put("Docs/Guide.pdf", "%PDF-1.4"));
    EXPECT_NE(area().pdfChrome(), nullptr);
    EXPECT_EQ(area().header(), nullptr);
    EXPECT_EQ(area().pdfChrome()->url(), QUrl::fromLocalFile(at("Docs/Guide.pdf")));

    // A PDF tab without a file is shown as text.
    EditorTab stray;
    stray.id = QUuid::createUuid();
    stray.title = QStringLiteral("Lost.pdf");
    stray.isPDF = true;
    EXPECT_EQ(EditorAreaView::kindOf(stray), EditorAreaView::TabKind::text);

    open(put("empty.json", ""));
    // A known text goes in first, so a copy that did nothing would be noticed.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    area().header()->copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    EXPECT_EQ(area().header()->copyButton()->toolTip(), "Copy file contents");
}

} // namespace
