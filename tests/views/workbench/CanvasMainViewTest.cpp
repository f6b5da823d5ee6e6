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

#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QLabel>
#include <QPushButton>

namespace {

using namespace std::chrono_literals;

class CanvasMainViewTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        ProjectDocStore::shared().setGenerator(
            [](const QString&, const std::optional<QString>&) { return ProjectDocResult{QStringLiteral("done"), 1, 0}; });
    }
    void TearDown() override
    {
        ProjectDocStore::shared().setGenerator({});
        InstalledStudioFixture::TearDown();
    }

    CanvasMainView& canvas(int width = 1000)
    {
        if (!m_canvas) {
            // Inside a plain window, as in the centre column: the panel gets the width it
            // is given, whatever its columns would like.
            m_host.resize(3200, 600);
            m_canvas = new CanvasMainView(workspace, subProjects, prefs, &m_host);
            m_canvas->setGeometry(0, 0, width, 600);
            m_host.show();
            EXPECT_TRUE(processEventsUntil([&] { return !m_canvas->isCheckingFolder(); }));
        }
        return *m_canvas;
    }
    void activateSubProject()
    {
        subProjects.setActiveSubProject(SubProjectEntry{"Shop", projects + "/Shop", "apple_app", {}});
    }
    double stored() const { return StudioSettings::canvasBridgeWidth.value(defaults); }
    int shownWidth() { return canvas().bridge()->width(); }

    TestClock::Scope clock;
    ScriptedDialogs::Scope dialogs;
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
    workspace.openInCanvas(projects + "/Shop/README.md", QStringLiteral("# old text"), QStringLiteral("Markdown"));
    EXPECT_EQ(canvas().titleLabel()->text(), "README.md");
    EXPECT_EQ(canvas().pathLabel()->text(), projects + "/Shop/README.md");
    EXPECT_FALSE(canvas().openInEditorButton()->isHidden());
    EXPECT_EQ(canvas().codeView()->language(), SyntaxLanguage::markdown);

    // Markdown opens in an editable tab, read anew from disk.
    canvas().openInEditorButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return workspace.tabs().size() == 1; }));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);
    EXPECT_EQ(workspace.activeTab()->text, "# Shop\nfresh from disk\n");

    ASSERT_TRUE(writeTestFile(projects + "/Shop/app.py", "print(1)\n"));
    workspace.openInCanvas(projects + "/Shop/app.py", QStringLiteral("print(1)\n"), QString());
    workspace.setMainPanel(MainPanel::canvas);
    canvas().openInEditorButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return workspace.tabs().size() == 2; }));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);

    workspace.setMainPanel(MainPanel::canvas);
    canvas().closeButton()->click();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);
    EXPECT_EQ(workspace.canvasContent(), "print(1)\n");
}

TEST_F(CanvasMainViewTest, CopyFeedbackOutlivesContentChanges)
{
    workspace.openInCanvas(std::nullopt, QStringLiteral("\nlet a = 1\n"), QString());
    canvas().copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "\nlet a = 1\n");
    EXPECT_EQ(canvas().copyButton()->text(), "Copied");
    workspace.openInCanvas(QStringLiteral("/p/other.swift"), QStringLiteral("let b = 2"), QString());
    EXPECT_EQ(canvas().copyButton()->text(), "Copied");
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
    EXPECT_EQ(CanvasMainView::shownColumnWidth(1000, 1200), 550);
    EXPECT_EQ(CanvasMainView::shownColumnWidth(2000, 440), 440);

    prefs.setCanvasBridgeWidth(1200);
    activateSubProject();
    canvas(1000);
    EXPECT_FALSE(canvas().bridge()->isHidden());
    EXPECT_EQ(shownWidth(), 550);
    for (const int width : {400, 1600, 3000, 700}) {
        canvas().setGeometry(0, 0, width, 600);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownWidth(), qRound(CanvasMainView::shownColumnWidth(width, 1200))) << width;
    }
    EXPECT_EQ(stored(), 1200);
    EXPECT_EQ(prefs.canvasBridgeWidth(), 1200);
}

TEST_F(CanvasMainViewTest, ADragStoresWhatTheHandleClamps)
{
    activateSubProject();
    canvas(1000);
    EXPECT_EQ(stored(), 440);
    dragPanelHandle(canvas().handle(), QPointF(-200, 0));
    EXPECT_EQ(stored(), 300);
    EXPECT_EQ(shownWidth(), 300);
    dragPanelHandle(canvas().handle(), QPointF(900, 0));
    EXPECT_EQ(stored(), 550);
    dragPanelHandle(canvas().handle(), QPointF(-100, 0));
    EXPECT_EQ(stored(), 450);
}

TEST_F(CanvasMainViewTest, AppearingWithTheColumnRaisesANarrowWidthTo440)
{
    prefs.setCanvasBridgeWidth(320);
    activateSubProject();
    canvas();
    EXPECT_EQ(stored(), 440);

    // Not while on screen: a narrower drag lasts until the panel appears again.
    dragPanelHandle(canvas().handle(), QPointF(-100, 0));
    EXPECT_EQ(stored(), 340);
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
    ASSERT_TRUE(processEventsUntil([&] { return !canvas().bridge()->isHidden(); }));
    const QString plain = projects + "/Notes";
    ASSERT_TRUE(QDir().mkpath(plain));
    workspace.openFolder(QUrl::fromLocalFile(plain), false, false);
    ASSERT_TRUE(processEventsUntil([&] { return canvas().bridge()->isHidden(); }));
}

} // namespace
