#include "views/workbench/EditorAreaView.h"

#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/workbench/CodeCanvasView.h"
#include "views/workbench/EditorTabButton.h"
#include "views/workbench/EditorTabHeader.h"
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
    QUrl put(const QString& relative, const QByteArray& bytes) const
    {
        EXPECT_TRUE(writeTestFile(at(relative), bytes));
        return QUrl::fromLocalFile(at(relative));
    }
    void open(const QUrl& url) { QCoro::waitFor(workspace.openFile(url)); }
    EditorAreaView& area()
    {
        if (!m_area) {
            m_area = std::make_unique<EditorAreaView>(workspace);
            m_area->resize(800, 500);
            m_area->show();
        }
        return *m_area;
    }
    // The titles as the strip shows them, left to right.
    QStringList shownTitles()
    {
        // A button added to a shown row is shown from the event loop.
        QCoreApplication::processEvents();
        area().layout()->activate();
        QList<EditorTabButton*> buttons = area().tabButtons();
        for (EditorTabButton* button : buttons)
            button->parentWidget()->layout()->activate();
        std::sort(buttons.begin(), buttons.end(),
                  [](EditorTabButton* a, EditorTabButton* b) { return a->x() < b->x(); });
        QStringList titles;
        for (EditorTabButton* button : buttons)
            titles << button->title();
        return titles;
    }
    QStringList stripTitles()
    {
        QStringList titles;
        for (EditorTabButton* button : area().tabButtons())
            titles << button->title();
        return titles;
    }
    static QColor background(QWidget* widget) { return widget->palette().color(QPalette::Window); }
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
    const CodeCanvasView* editor = area().codeView();
    EXPECT_EQ(background(area().tabButtons()[1]), StudioTheme::editor());
    EXPECT_EQ(area().header()->symbol(), "doc.text");

    QTest::mouseClick(area().tabButtons()[0], Qt::LeftButton);
    EXPECT_EQ(workspace.activeTab()->title, "app.py");
    EXPECT_EQ(background(area().tabButtons()[0]), StudioTheme::editor());
    EXPECT_EQ(background(area().tabButtons()[1]), StudioTheme::panel());
    EXPECT_EQ(area().header()->pathLabel()->text(), at("app.py"));
    EXPECT_EQ(area().header()->badge()->text(), "Python");
    EXPECT_EQ(area().header()->symbol(), "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(area().codeView()->text(), "print('a')\n");
    EXPECT_FALSE(area().codeView()->isReadOnly());
    // One editor serves every text tab; what it shows is the selected tab's.
    EXPECT_EQ(area().codeView(), editor);
}

// Many files opened one after another (a run writing a file at every step): one button
// per tab, in tab order, the earlier buttons kept as they were, and the selection and
// closing still right.
TEST_F(EditorAreaViewTest, ManyOpenedFilesKeepTheirButtonsInOrder)
{
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("step_%1.txt").arg(i);
        open(put(names.last(), "x\n"));
    }
    ASSERT_EQ(stripTitles(), names);
    const QList<EditorTabButton*> before = area().tabButtons();
    open(put("step_12.txt", "x\n"));
    names << QStringLiteral("step_12.txt");
    EXPECT_EQ(stripTitles(), names);
    EXPECT_EQ(area().tabButtons().mid(0, before.size()), before);
    for (qsizetype i = 0; i < area().tabButtons().size(); ++i)
        EXPECT_EQ(area().tabButtons()[i]->isActive(), i == names.size() - 1) << i;

    QTest::mouseClick(area().tabButtons()[3], Qt::LeftButton);
    EXPECT_EQ(workspace.activeTab()->title, names[3]);
    EXPECT_TRUE(area().tabButtons()[3]->isActive());
    EXPECT_EQ(background(area().tabButtons()[3]), StudioTheme::editor());
    EXPECT_EQ(background(area().tabButtons().last()), StudioTheme::panel());

    area().tabButtons()[5]->closeButton()->click();
    QCoreApplication::processEvents();
    names.removeAt(5);
    EXPECT_EQ(stripTitles(), names);
    EXPECT_EQ(area().tabButtons().size(), names.size());
    EXPECT_EQ(shownTitles(), names);

    // New tabs after a closed one land at the end, on screen too.
    open(put("step_13.txt", "x\n"));
    names << QStringLiteral("step_13.txt");
    EXPECT_EQ(stripTitles(), names);
    EXPECT_EQ(shownTitles(), names);
}

TEST_F(EditorAreaViewTest, TypingMarksTheTabAndSaveClearsTheMarks)
{
    const QUrl file = put("sketch.ino", "void setup() {}\n");
    open(file);
    EditorTabHeader* header = area().header();
    EXPECT_EQ(header->symbol(), "cpu");
    EXPECT_FALSE(header->saveButton()->isEnabled());
    EXPECT_TRUE(header->modifiedMark()->isHidden());

    QPlainTextEdit* editor = area().codeView()->editor();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_EQ(stripTitles(), QStringList{"sketch.ino •"});
    EXPECT_FALSE(area().header()->modifiedMark()->isHidden());
    EXPECT_TRUE(area().header()->saveButton()->isEnabled());
    EXPECT_EQ(workspace.activeTab()->text, "void setup() {}\nx");

    area().header()->saveButton()->click();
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
    EXPECT_TRUE(workspace.activeTab()->dirty);
    EXPECT_EQ(workspace.activeTab()->text, "let a = 1\nlet b = 2");
    EXPECT_EQ(stripTitles(), QStringList{"main.swift •"});
    EXPECT_FALSE(area().header()->modifiedMark()->isHidden());
    EXPECT_TRUE(area().header()->saveButton()->isEnabled());
    EXPECT_EQ(area().codeView()->text(), "let a = 1\nlet b = 2");
}

TEST_F(EditorAreaViewTest, DiffTabsAreReadOnlyAndNeverSave)
{
    addDiffTab(true);
    EditorTabHeader* header = area().header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->pathLabel()->text(), "Δ All changes (+1 -0)");
    EXPECT_EQ(header->badge()->text(), "Plain Text");
    EXPECT_EQ(header->symbol(), "doc.text");
    EXPECT_FALSE(header->diffMark()->isHidden());
    EXPECT_FALSE(header->saveButton()->isEnabled());
    EXPECT_TRUE(area().codeView()->isReadOnly());
    EXPECT_EQ(area().codeView()->editor(), nullptr);
    EXPECT_FALSE(EditorTabHeader::canSave(*workspace.activeTab()));
}

TEST_F(EditorAreaViewTest, ClosingAnotherTabKeepsTheSelection)
{
    open(put("a.sh", "echo a\n"));
    open(put("b.sh", "echo b\n"));
    open(put("c.sh", "echo c\n"));
    QTest::mouseClick(area().tabButtons()[1], Qt::LeftButton);
    CodeCanvasView* shown = area().codeView();

    area().tabButtons()[0]->closeButton()->click();
    EXPECT_EQ(stripTitles(), QStringList({"b.sh", "c.sh"}));
    EXPECT_EQ(workspace.activeTab()->title, "b.sh");
    EXPECT_EQ(area().codeView(), shown);

    area().tabButtons()[0]->closeButton()->click();
    EXPECT_EQ(workspace.activeTab()->title, "c.sh");
    EXPECT_EQ(area().codeView()->text(), "echo c\n");
}

TEST_F(EditorAreaViewTest, PdfTabsShowOnlyThePdfAndCopyTakesTheShownText)
{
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
    QApplication::clipboard()->setText(QStringLiteral("before"));
    area().header()->copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    EXPECT_EQ(area().header()->copyButton()->toolTip(), "Copy file contents");
}

} // namespace
