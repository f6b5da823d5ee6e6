/*
 * Shows the code canvas inside a plain host window and checks its header, its read-only behaviour,
 * and the side column for sub-projects. Tests feed it through the workspace and sub-project
 * stores, then read the widgets, the tabs, the disk and the stored width. The canvas is built on
 * first use, so a test can set preferences or a sub-project before the panel first appears. Time
 * passes by advancing a test clock, which makes the notice and the copy label expire without real
 * waiting.
 */
#include "views/workbench/CanvasMainView.h"

#include "support/EventLoopWait.h"
#include "support/InstalledStudioFixture.h"
#include "support/PanelHandleDrag.h"
#include "support/ScriptedDialogs.h"
#include "support/TestClock.h"

#include "platform/UserDefaults.h"
#include "services/docs/ProjectDocStore.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/StudioSettings.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/common/LineClampedLabel.h"
#include "views/workbench/CodeCanvasView.h"
#include "views/workbench/SubProjectCanvasBridge.h"
#include "views/common/PanelResizeHandle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace std::chrono_literals;

class CanvasMainViewTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        // Documents asked for during these tests get this fixed result in place of generated text.
        ProjectDocStore::shared().setGenerator(
            [](const QString&, const std::optional<QString>&) { return ProjectDocResult{QStringLiteral("done"), 1, 0}; });
    }
    void TearDown() override
    {
        // The store is shared across tests, so the fixed generator is removed before the next test
        // can inherit it.
        ProjectDocStore::shared().setGenerator({});
        InstalledStudioFixture::TearDown();
    }

    // Builds the canvas on the first call and returns the same one afterwards. The width counts on
    // that first call alone; to change it later, a test sets the geometry itself.
    CanvasMainView& canvas(int width = 1000)
    {
        if (!m_canvas) {
            // Inside a plain window, as in the centre column: the panel gets the width it
            // is given, whatever its columns would like.
            m_host.resize(3200, 600);
            // The host is the parent and owns the canvas, so the plain pointer needs no delete.
            // The host is declared after the stores, so the canvas is gone before the objects it
            // refers to.
            m_canvas = new CanvasMainView(workspace, subProjects, prefs, &m_host);
            m_canvas->setGeometry(0, 0, width, 600);
            m_host.show();
            // The folder check finishes over later turns of the event loop. Waiting for it keeps
            // the column from changing in the middle of a test.
            EXPECT_TRUE(processEventsUntil([&] { return !m_canvas->isCheckingFolder(); }));
        }
        return *m_canvas;
    }
    void activateSubProject()
    {
        subProjects.setActiveSubProject(SubProjectEntry{"Shop", projects + "/Shop", "apple_app", {}});
    }
    // Reads the defaults directly and not through the preferences object, so it shows what was
    // really written.
    double stored() const { return StudioSettings::canvasBridgeWidth.value(defaults); }
    int shownWidth() { return canvas().bridge()->width(); }

    TestClock::Scope clock;
    ScriptedDialogs::Scope dialogs;
    // The next members are built in this order and take references to the earlier ones:
    // preferences need the defaults, and the workspace needs both. Moving them would hand out
    // references to objects not yet built.
    UserDefaults defaults{testHome.path(QStringLiteral("canvas-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    SubProjectStore subProjects;
    QWidget m_host;
    CanvasMainView* m_canvas = nullptr;
};

TEST_F(CanvasMainViewTest, EmptyCanvasAndBlankContent)
{
    EXPECT_EQ(canvas().titleLabel()->text(), "Code Canvas");
    EXPECT_TRUE(canvas().pathLabel()->isHidden());
    EXPECT_TRUE(canvas().openInEditorButton()->isHidden());
    EXPECT_FALSE(canvas().copyButton()->isEnabled());
    // isVisible also needs the parents to be on screen, while isHidden tells whether the widget
    // itself was hidden. The checks here depend on the host being shown.
    EXPECT_TRUE(canvas().emptyState()->isVisible());
    EXPECT_TRUE(canvas().bridge()->isHidden());

    // White space is content: the code shows, but there is nothing to copy.
    workspace.openInCanvas(std::nullopt, QStringLiteral("  \n\n"), QStringLiteral("Swift"));
    EXPECT_TRUE(canvas().codeView()->isVisible());
    EXPECT_FALSE(canvas().copyButton()->isEnabled());
    // The badge names the given language while the code is coloured by its (absent) path.
    EXPECT_EQ(canvas().badge()->text(), "Swift");
    EXPECT_EQ(canvas().codeView()->language(), SyntaxLanguage::plain);
    EXPECT_TRUE(canvas().codeView()->isReadOnly());
}

TEST_F(CanvasMainViewTest, CodeWithAPathOpensInTheEditorAndCloses)
{
    ASSERT_TRUE(writeTestFile(projects + "/Shop/README.md", "# Shop\nfresh from disk\n"));
    // The canvas gets older text than the file holds, so the tab's text shows later which of the
    // two was opened.
    workspace.openInCanvas(projects + "/Shop/README.md", QStringLiteral("# old text"), QStringLiteral("Markdown"));
    EXPECT_EQ(canvas().titleLabel()->text(), "README.md");
    EXPECT_EQ(canvas().pathLabel()->text(), projects + "/Shop/README.md");
    EXPECT_FALSE(canvas().openInEditorButton()->isHidden());
    EXPECT_EQ(canvas().codeView()->language(), SyntaxLanguage::markdown);

    // Markdown opens in an editable tab, read anew from disk.
    canvas().openInEditorButton()->click();
    // The click returns before the file is loaded, so the tab has to be waited for.
    ASSERT_TRUE(processEventsUntil([&] { return workspace.tabs().size() == 1; }));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);
    EXPECT_EQ(workspace.activeTab()->text, "# Shop\nfresh from disk\n");

    ASSERT_TRUE(writeTestFile(projects + "/Shop/app.py", "print(1)\n"));
    workspace.openInCanvas(projects + "/Shop/app.py", QStringLiteral("print(1)\n"), QString());
    workspace.setMainPanel(MainPanel::canvas);
    canvas().openInEditorButton()->click();
    // The second file gets a tab of its own beside the first.
    ASSERT_TRUE(processEventsUntil([&] { return workspace.tabs().size() == 2; }));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);

    workspace.setMainPanel(MainPanel::canvas);
    canvas().closeButton()->click();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);
    // Closing changes the panel and leaves the content in the workspace.
    EXPECT_EQ(workspace.canvasContent(), "print(1)\n");
}

TEST_F(CanvasMainViewTest, TheCanvasSaysItIsReadOnlyRefusesKeysAloudAndSavesNothing)
{
    // The reproduction: the file is open in a tab with unsaved typing, and the canvas
    // shows the agent's older text of it.
    const QString path = projects + "/HelloNotes/notes.md";
    ASSERT_TRUE(writeTestFile(path, "# To do\n"));
    const QFileInfo before(path);
    const QDateTime writtenAt = before.lastModified();
    QCoro::waitFor(workspace.openFile(QUrl::fromLocalFile(path)));
    // Makes the tab differ from the disk. A save that slipped through would put the extra line in
    // the file, where the end of the test would find it.
    workspace.updateActiveText(QStringLiteral("# To do\ntyped in the tab"));
    workspace.openInCanvas(path, QStringLiteral("# To do\n"), QStringLiteral("Markdown"));
    ASSERT_EQ(workspace.mainPanel(), MainPanel::canvas);

    // The window's Save, as the File menu has it.
    QAction save(QStringLiteral("Save File"), &m_host);
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    int saves = 0;
    // The counter goes up before the save is tried, so it counts how often the action fired, not
    // how often something was written.
    QObject::connect(&save, &QAction::triggered, &m_host, [&] {
        ++saves;
        (void)workspace.saveActiveTab();
    });
    m_host.addAction(&save);

    EXPECT_FALSE(canvas().readOnlyBadge()->isHidden());
    EXPECT_EQ(canvas().readOnlyBadge()->text(), "Read-only");
    QPlainTextEdit* listing = canvas().codeView()->listing();
    m_host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_host));
    listing->setFocus();
    // Shortcuts depend on focus, so the keys below mean little unless the listing really has it.
    ASSERT_TRUE(listing->hasFocus());
    // The notice does not exist until the first refusal, hence the null check before typing and
    // the non-null one after.
    EXPECT_EQ(canvas().codeView()->refusalNotice(), nullptr);

    // Typing is refused with a notice that says what to do instead.
    QTest::keyClicks(listing, "more");
    EXPECT_EQ(listing->toPlainText(), "# To do\n");
    ASSERT_NE(canvas().codeView()->refusalNotice(), nullptr);
    EXPECT_TRUE(canvas().codeView()->refusalNotice()->isVisible());
    EXPECT_EQ(canvas().codeView()->refusalNotice()->text(), CanvasMainView::refusalText(path));
    EXPECT_TRUE(canvas().codeView()->refusalNotice()->text().contains("Open in Editor"));
    // The notice hides itself within 4 seconds of test time. The next refusal has to bring it
    // back.
    clock.clock().advance(4000ms);
    EXPECT_FALSE(canvas().codeView()->refusalNotice()->isVisible());

    // Ctrl+S in the canvas is the canvas's to refuse; the window's Save, reached from
    // elsewhere while the canvas is shown, writes nothing either.
    QTest::keyClick(listing, Qt::Key_S, Qt::ControlModifier);
    // The action on the host has the same shortcut. A count of 0 shows that the listing took the
    // key before the window's Save could fire.
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(canvas().codeView()->refusalNotice()->isVisible());
    // This time the action does fire, so with the canvas in front it is the workspace that must
    // decline to write the dirty tab.
    save.trigger();
    EXPECT_EQ(saves, 1);
    // Gives a save that was started but not finished its chance to reach the disk before the file
    // is examined.
    QCoreApplication::processEvents();
    // Moving, selecting and copying are not refused.
    QTest::keyClick(listing, Qt::Key_Down);
    QTest::keyClick(listing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(listing, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "# To do\n");

    // A new QFileInfo is needed, because the earlier one may answer from its cache. The time
    // catches a rewrite with the same text, and the content check below catches a different one.
    const QFileInfo after(path);
    EXPECT_EQ(after.lastModified(), writtenAt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "# To do\n");
    // The typing in the tab waits there, unsaved.
    EXPECT_TRUE(workspace.activeTab()->dirty);
    EXPECT_EQ(workspace.activeTab()->text, "# To do\ntyped in the tab");
}

// The key's text alone cannot decide the matter. Ctrl+C and Escape carry control characters yet
// change nothing, while Delete carries no text and does edit. Save counts as an edit key so that
// the canvas answers it with its refusal.
TEST(CodeCanvasViewKeys, OnlyKeysThatWouldChangeTheTextAreEditKeys)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool edit;
    } cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, "a", true},
        {"capital", Qt::Key_A, Qt::ShiftModifier, "A", true},
        {"space", Qt::Key_Space, Qt::NoModifier, " ", true},
        {"return", Qt::Key_Return, Qt::NoModifier, "\r", true},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", true},
        {"delete", Qt::Key_Delete, Qt::NoModifier, "", true},
        {"paste", Qt::Key_V, Qt::ControlModifier, "\x16", true},
        {"cut", Qt::Key_X, Qt::ControlModifier, "\x18", true},
        {"undo", Qt::Key_Z, Qt::ControlModifier, "\x1a", true},
        {"save", Qt::Key_S, Qt::ControlModifier, "\x13", true},
        {"copy", Qt::Key_C, Qt::ControlModifier, "\x03", false},
        {"select all", Qt::Key_A, Qt::ControlModifier, "\x01", false},
        {"arrow", Qt::Key_Down, Qt::NoModifier, "", false},
        {"page down", Qt::Key_PageDown, Qt::NoModifier, "", false},
        {"shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", false},
        {"escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", false},
    };
    for (const auto& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(CodeCanvasView::isEditKey(event), c.edit) << c.name;
    }
}

TEST_F(CanvasMainViewTest, CopyFeedbackOutlivesContentChanges)
{
    workspace.openInCanvas(std::nullopt, QStringLiteral("\nlet a = 1\n"), QString());
    canvas().copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "\nlet a = 1\n");
    EXPECT_EQ(canvas().copyButton()->text(), "Copied");
    workspace.openInCanvas(QStringLiteral("/p/other.swift"), QStringLiteral("let b = 2"), QString());
    EXPECT_EQ(canvas().copyButton()->text(), "Copied");
    // The second click comes at 1000 ms. At 1500 ms the label is already back to Copy, so clicking
    // again does not keep it up for longer than another 500 ms.
    clock.clock().advance(1000ms);
    canvas().copyButton()->click();
    clock.clock().advance(500ms);
    EXPECT_EQ(canvas().copyButton()->text(), "Copy");
    EXPECT_FALSE(canvas().showsCopied());
}

TEST_F(CanvasMainViewTest, ColumnWidthFollowsThePanelWithoutRewritingTheStoredWidth)
{
    EXPECT_EQ(CanvasMainView::columnLimit(400), 300);
    EXPECT_EQ(CanvasMainView::columnLimit(1000), 550);
    // The shown width is the wanted one cut to the panel's limit: 1200 becomes 550 in a panel of
    // 1000, while 440 fits in one of 2000 and stays.
    EXPECT_EQ(CanvasMainView::shownColumnWidth(1000, 1200), 550);
    EXPECT_EQ(CanvasMainView::shownColumnWidth(2000, 440), 440);

    // Wider than a panel of 1000 allows, and set before the panel is built, so its first layout
    // already has to cut it.
    prefs.setCanvasBridgeWidth(1200);
    activateSubProject();
    canvas(1000);
    EXPECT_FALSE(canvas().bridge()->isHidden());
    EXPECT_EQ(shownWidth(), 550);
    // Goes narrow, wide and narrow again. A column that started from its last shown width would
    // stay small after 400; it has to start from the stored 1200.
    for (const int width : {400, 1600, 3000, 700}) {
        canvas().setGeometry(0, 0, width, 600);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownWidth(), qRound(CanvasMainView::shownColumnWidth(width, 1200))) << width;
    }
    // Cutting the width for display must leave both the file-backed value and the preference
    // alone.
    EXPECT_EQ(stored(), 1200);
    EXPECT_EQ(prefs.canvasBridgeWidth(), 1200);
}

TEST_F(CanvasMainViewTest, ADragStoresWhatTheHandleClamps)
{
    activateSubProject();
    canvas(1000);
    EXPECT_EQ(stored(), 440);
    // Starting at 440, a move of -200 would give 240, which is raised to the lower bound of 300.
    dragPanelHandle(canvas().handle(), QPointF(-200, 0));
    EXPECT_EQ(stored(), 300);
    EXPECT_EQ(shownWidth(), 300);
    // 300 + 900 = 1200 is cut to 550, the limit for a panel of 1000. The next drag counts from
    // that clamped value: 550 - 100 = 450.
    dragPanelHandle(canvas().handle(), QPointF(900, 0));
    EXPECT_EQ(stored(), 550);
    dragPanelHandle(canvas().handle(), QPointF(-100, 0));
    EXPECT_EQ(stored(), 450);
}

TEST_F(CanvasMainViewTest, AppearingWithTheColumnRaisesANarrowWidthTo440)
{
    // Below 440, so the first appearance with the column rewrites the stored value. Compare the
    // 1200 in the width test, which is left as stored.
    prefs.setCanvasBridgeWidth(320);
    activateSubProject();
    canvas();
    EXPECT_EQ(stored(), 440);

    // Not while on screen: a narrower drag lasts until the panel appears again.
    dragPanelHandle(canvas().handle(), QPointF(-100, 0));
    EXPECT_EQ(stored(), 340);
    // Takes the column away and brings it back while the panel itself stays on screen. That does
    // not count as appearing, so 340 remains until the panel is hidden and shown.
    subProjects.setActiveSubProject(std::nullopt);
    activateSubProject();
    EXPECT_EQ(stored(), 340);
    canvas().hide();
    canvas().show();
    EXPECT_EQ(stored(), 440);
}

TEST_F(CanvasMainViewTest, TheColumnFollowsTheSubProjectAndTheOpenFolder)
{
    activateSubProject();
    EXPECT_FALSE(canvas().bridge()->isHidden());
    EXPECT_FALSE(canvas().handle()->isHidden());
    subProjects.setActiveSubProject(std::nullopt);
    EXPECT_TRUE(canvas().bridge()->isHidden());
    EXPECT_TRUE(canvas().handle()->isHidden());

    // A folder that holds an Xcode project shows the column once it has been looked at.
    const QString app = projects + "/Shop";
    ASSERT_TRUE(writeTestFile(app + "/project.yml", "name: Shop\n"));
    workspace.openFolder(QUrl::fromLocalFile(app), false, false);
    // No sub-project is active at this point, so the folder alone must bring the column back.
    // Looking into it takes some turns of the event loop, hence the wait.
    ASSERT_TRUE(processEventsUntil([&] { return !canvas().bridge()->isHidden(); }));
    const QString plain = projects + "/Notes";
    ASSERT_TRUE(QDir().mkpath(plain));
    workspace.openFolder(QUrl::fromLocalFile(plain), false, false);
    // An empty folder takes the column away again, so the answer for the earlier folder is not
    // kept.
    ASSERT_TRUE(processEventsUntil([&] { return canvas().bridge()->isHidden(); }));
}

} // namespace
