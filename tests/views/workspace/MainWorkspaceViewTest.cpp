/*
 * Checks the main view's layout and its reactions to the preferences, the workspace and the
 * engine's run state. The fixture's stores come first and the view is built over them; a test then
 * changes a store, drags a divider or resizes the window, and reads widget geometry, live
 * preferences or the stored defaults. Preference reactions are expected at once, while geometry is
 * mostly read after events have been processed. A width wished for in the preferences can differ
 * from the width shown, and much of the code checks that showing a narrower one leaves the wish
 * alone.
 */
#include "views/workspace/MainWorkspaceView.h"

#include "app/EngineViewParts.h"
#include "models/AgentMode.h"
#include "platform/UserDefaults.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/LiveStateSeed.h"
#include "support/PanelHandleDrag.h"
#include "support/ScriptedDialogs.h"
#include "support/StudioStoresFixture.h"
#include "support/TextClipping.h"
#include "theme/StudioTheme.h"
#include "views/agent/WorkingTasksBar.h"
#include "views/agent/TaskQueuePanelView.h"
#include "views/chat/ChatComposer.h"
#include "views/chat/ChatFooterDeck.h"
#include "views/chat/ChatStatusColumn.h"
#include "views/chat/ChatStatusStrip.h"
#include "views/chat/ChatTranscriptView.h"
#include "views/workspace/AgentCenterView.h"
#include "views/workspace/CenterRunOutputView.h"
#include "views/workspace/CenterWorkspaceColumn.h"
#include "views/workspace/DerozuSidebarView.h"
#include "views/workspace/SidebarPanelRow.h"
#include "views/common/PanelResizeHandle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <memory>

namespace {

// The window's stores on a temporary defaults file, and the view over them.
class MainWorkspaceViewTest : public StudioStoresFixture {
protected:
    // Declared in the derived class, so it is destroyed before the fixture's stores that it refers
    // to.
    std::unique_ptr<MainWorkspaceView> view;

    // Replaces the view of an earlier call. The new view is built before the old one is destroyed,
    // so for a moment both sit on the same stores; a reference from an earlier call is dead
    // afterwards.
    MainWorkspaceView& showView(int width = 1440, int height = 900)
    {
        view = std::make_unique<MainWorkspaceView>(workspace, EngineViewParts::of(engine), registry, prefs);
        view->resize(width, height);
        view->show();
        // Lets the pending layout run, so that callers read final geometry.
        QCoreApplication::processEvents();
        return *view;
    }

    // Works through any wrappers in between, where geometry() would give the position in the
    // direct parent alone. mapTo() requires the second widget to be an ancestor of the first.
    static QRect geometryIn(const QWidget* widget, const QWidget* ancestor)
    {
        return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
    }
};

TEST(MainWorkspaceViewRules, AgentMaximumLeavesRoomForTheOtherColumns)
{
    // The maximum is the window less 836, which equals a 220 sidebar, a 600 centre and two
    // dividers of 8, but never below 520. So 1440 gives 604, while 900 would give 64 and gets 520;
    // the floor applies up to a window of 1356.
    const struct {
        double window;
        double maximum;
    } cases[] = {{1440, 604}, {900, 520}, {4000, 3164}, {0, 520}, {1500, 664}, {1920, 1084}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(MainWorkspaceView::agentMaxWidth(c.window), c.maximum) << c.window;
}

TEST(MainWorkspaceViewRules, TitleAndColourScheme)
{
    EXPECT_EQ(MainWorkspaceView::versionTitle(QString()), "DUZIVE 3.9");
    // A null version falls back to a fixed title, and a given one is put after the name unchanged.
    EXPECT_EQ(MainWorkspaceView::versionTitle("0.1.0"), "DUZIVE 0.1.0");
    EXPECT_TRUE(MainWorkspaceView::usesLightScheme(StudioThemeMode::light));
    EXPECT_FALSE(MainWorkspaceView::usesLightScheme(StudioThemeMode::dark));
    // The system mode counts as not light, whatever the desktop itself uses.
    EXPECT_FALSE(MainWorkspaceView::usesLightScheme(StudioThemeMode::system));
}

// The columns as a window of each width shows them. Too narrow for the wishes, the
// status column gives way first (narrower, then folded to a strip), then the sidebar,
// then the centre and the chat share evenly; the chat is never narrower than the centre
// unless the user wished the agent column narrow.
TEST_F(MainWorkspaceViewTest, TheColumnsGiveWayInOrderAndTheChatKeepsTheCentresWidth)
{
    // Set once for all cases: the cases that show 282 or fold the column must leave this 300 as it
    // is.
    prefs.setAgentStatusColumnWidth(300);
    // Each row adds up to the window's width with two dividers of 8: for 1177, 220 + 8 + 452 + 8 +
    // 489. The agent's share includes the status strip, so its chat gets 489 - 36 = 453, one more
    // than the centre, because the odd pixel goes to the chat.
    const struct {
        const char* name;
        int window;
        double agentWish;
        bool hidden;
        int sidebar;
        int centre;
        int agent; // 0 when hidden
        int status; // the strip's width when folded
        bool folded;
    } cases[] = {
        {"the minimum: the centre at its minimum, the agent at its narrowest", 976, 1100, false, 220, 340, 400, 36, true},
        {"narrower than the minimum is the minimum", 900, 1100, false, 220, 340, 400, 36, true},
        {"just above the minimum: centre and chat share", 1000, 1100, false, 220, 364, 400, 36, true},
        {"1280x720's first window: centre and chat share", 1177, 1100, false, 220, 452, 489, 36, true},
        {"1472x900's first window: centre and chat share", 1354, 1100, false, 220, 541, 577, 36, true},
        {"1440: centre and chat share", 1440, 1100, false, 220, 584, 620, 36, true},
        {"1600x1000's first window (1472): both at the pages' room", 1472, 1100, false, 220, 600, 636, 36, true},
        {"1920x1080's first window: the status column narrower", 1766, 1100, false, 260, 600, 890, 282, false},
        {"full HD: the stored status width", 1920, 1100, false, 260, 600, 1044, 300, false},
        {"a narrow wish is kept and the centre takes the rest", 1440, 540, false, 260, 624, 540, 36, true},
        {"agent column hidden", 1440, 600, true, 260, 1172, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.setAgentPanelWidth(c.agentWish);
        prefs.setAgentPanelHidden(c.hidden);
        MainWorkspaceView& v = showView(c.window, 800);
        QCoreApplication::processEvents();
        // A window of 900 is held at the view's minimum of 976, so the expected right-hand
        // positions must be counted from the larger number.
        const int width = std::max(c.window, MainWorkspaceView::minimumWidth);
        ASSERT_EQ(v.width(), width);
        EXPECT_EQ(geometryIn(v.sidebar(), &v), QRect(0, 0, c.sidebar, 800));
        EXPECT_EQ(geometryIn(v.sidebarDivider(), &v), QRect(c.sidebar, 0, 8, 800));
        // The centre column sits inside a wrapper; the wrapper's place is checked here and the
        // column's own width next, so a gap between the two would show.
        EXPECT_EQ(geometryIn(v.centreColumn()->parentWidget(), &v), QRect(c.sidebar + 8, 0, c.centre, 800));
        EXPECT_EQ(v.centreColumn()->width(), c.centre);
        EXPECT_EQ(v.agentColumn()->isVisible(), !c.hidden);
        EXPECT_EQ(v.agentDivider()->isVisible(), !c.hidden);
        if (!c.hidden) {
            // Checks the table's own numbers, so a mistyped row fails here and not as a puzzling
            // geometry error below.
            EXPECT_EQ(c.sidebar + 8 + c.centre + 8 + c.agent, width);
            EXPECT_EQ(geometryIn(v.agentDivider(), &v), QRect(width - c.agent - 8, 0, 8, 800));
            EXPECT_EQ(geometryIn(v.agentColumn(), &v), QRect(width - c.agent, 0, c.agent, 800));
            AgentCenterView* agent = v.agentColumn();
            EXPECT_EQ(agent->statusFolded(), c.folded);
            EXPECT_EQ(agent->statusStrip()->isVisible(), c.folded);
            EXPECT_EQ(agent->statusColumn()->isVisible(), !c.folded);
            EXPECT_EQ(agent->statusDivider()->isVisible(), !c.folded);
            // The two branches have different pointer types, and the cast gives the conditional
            // expression a common one.
            const QWidget* status = c.folded ? static_cast<QWidget*>(agent->statusStrip()) : agent->statusColumn();
            EXPECT_EQ(status->width(), c.status);
            // The folded strip has no divider beside it, so 8 is taken off for the open column
            // alone: 890 - 282 - 8 = 600 at a window of 1766, but 620 - 36 = 584 at 1440.
            const int chat = c.agent - c.status - (c.folded ? 0 : 8);
            EXPECT_EQ(agent->chatColumn()->width(), chat);
            // QRect::right() is the last pixel inside, hence the - 1 for a chat that ends flush
            // with the agent column.
            EXPECT_EQ(geometryIn(agent->chatColumn(), agent).right(), c.agent - 1);
            // The rule holds for a wide wish alone. With a wish of 540 the chat gets 504 beside a
            // centre of 624, as the user asked. The demand is also capped at the chat's own room,
            // so a very wide centre does not raise it.
            if (c.agentWish >= 1100) {
                EXPECT_GE(chat, std::min(c.centre, int(AgentCenterView::chatRoomWidth)));
            }
        }
        // Showing narrower widths stores nothing.
        EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), c.agentWish);
        // Still 260 in the cases that show the sidebar at 220, which is what lets it grow back in
        // a wider window.
        EXPECT_DOUBLE_EQ(prefs.sidebarWidth(), 260);
        EXPECT_DOUBLE_EQ(prefs.agentStatusColumnWidth(), 300);
    }
}

// A window shrunk to its minimum, grown back: every column keeps its minimum, the chat
// shows its transcript and its composer whole, and the stored widths come back.
TEST_F(MainWorkspaceViewTest, AWindowShrunkToItsMinimumKeepsEveryColumnUsable)
{
    QMainWindow window;
    // Allocated with new because setCentralWidget() hands the view to the window, which deletes
    // it. The window is a local, so that happens before the fixture's stores go.
    auto* v = new MainWorkspaceView(workspace, EngineViewParts::of(engine), registry, prefs);
    window.addToolBar(v->toolBar());
    window.setCentralWidget(v);
    window.resize(1472, 880);
    window.show();
    QCoreApplication::processEvents();
    // Asks for less than is allowed; the window stops at the minimum that its toolbar and central
    // widget impose.
    window.resize(0, 0);
    QCoreApplication::processEvents();
    // Must hold exactly, since the column minimums checked below add up only at this size: 220 + 8
    // + 340 + 8 + 400 = 976.
    ASSERT_EQ(v->size(), QSize(MainWorkspaceView::minimumWidth, MainWorkspaceView::minimumHeight));
    EXPECT_EQ(v->sidebar()->width(), int(MainWorkspaceView::sidebarMinWidth));
    EXPECT_EQ(v->centreColumn()->width(), int(MainWorkspaceView::centreMinWidth));
    AgentCenterView* agent = v->agentColumn();
    EXPECT_EQ(agent->width(), int(WorkspaceColumnWidths::agentNarrowestWidth));
    EXPECT_TRUE(agent->statusFolded());
    const QWidget* chat = agent->chatColumn();
    const QWidget* transcript = agent->transcript();
    const QWidget* composer = agent->composer();
    ASSERT_NE(transcript, nullptr);
    ASSERT_NE(composer, nullptr);
    // The footer's to-do row folds away (the status strip's To-dos mark still holds it):
    // its height goes to the transcript.
    auto* deck = qobject_cast<ChatFooterDeck*>(agent->footerWidget());
    ASSERT_NE(deck, nullptr);
    // The row that folds is the panel's parent, so visibility is asked of that widget and not of
    // the panel.
    const QWidget* todoRow = deck->todoPanel()->parentWidget();
    EXPECT_FALSE(todoRow->isVisible());
    EXPECT_GE(transcript->height(), 100);
    // Mapped into the chat's coordinates, because the composer may be nested deeper than a direct
    // child.
    const QRect composerInChat(composer->mapTo(chat, QPoint(0, 0)), composer->size());
    EXPECT_TRUE(chat->rect().contains(composerInChat)) << composerInChat.x() << "," << composerInChat.y() << " "
                                                       << composerInChat.width() << "x" << composerInChat.height();

    window.resize(1920, 1000);
    QCoreApplication::processEvents();
    // The same widgets are asked again after growing: the row is folded and unfolded, not rebuilt,
    // so the pointers taken at the small size stay good.
    EXPECT_TRUE(todoRow->isVisible());
    EXPECT_EQ(v->sidebar()->width(), 260);
    EXPECT_FALSE(agent->statusFolded());
    // This test sets no widths, so the sidebar's 260 and these 300 are the starting preferences,
    // unharmed by the time spent at the minimum.
    EXPECT_EQ(agent->statusColumn()->width(), 300);
}

// The working tasks strip floats over the chat's bottom-trailing corner: inside the chat
// column and the window whatever the width, and above the composer, which stays free to
// type in.
TEST_F(MainWorkspaceViewTest, TheWorkingTasksStripStaysInsideTheChatAboveTheComposer)
{
    QList<DerozuActiveTask> tasks;
    for (const char* title : {"DUZIVE-Source · Write the readme and the getting-started guide",
                              "HelloNotes · Add the notes list with search and tags"})
        tasks.append({QUuid::createUuid(), QString::fromUtf8(title), QStringLiteral("qwen2.5-coder:7b"),
                      QStringLiteral("Planning next moves…"), DerozuTaskRunStatus::running, false});
    // Seeded before the view is built, so the strip has its two tasks from the first layout.
    LiveStateSeed(engine.live()).setWorkingTasks(tasks);
    QMainWindow window;
    auto* v = new MainWorkspaceView(workspace, EngineViewParts::of(engine), registry, prefs);
    window.addToolBar(v->toolBar());
    window.setCentralWidget(v);
    window.show();
    // The smallest size comes in the middle, so the strip has to follow the chat both when it
    // shrinks and when it grows.
    for (const QSize size : {QSize(1472, 880), QSize(0, 0), QSize(1920, 1000)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        AgentCenterView* agent = v->agentColumn();
        WorkingTasksBar* strip = agent->workingTasksBar();
        ASSERT_TRUE(strip->isVisible());
        // Ends on the pill, so each new size is first laid out with the strip collapsed and then
        // tried with the taller card.
        for (const bool expanded : {true, false}) {
            SCOPED_TRACE(expanded ? "card" : "pill");
            strip->setExpanded(expanded);
            QCoreApplication::processEvents();
            // Strip and composer are both mapped to the window, as they need not share a parent
            // and their own geometries could not be compared.
            const QRect inWindow(strip->mapTo(&window, QPoint(0, 0)), strip->size());
            EXPECT_TRUE(window.rect().contains(inWindow));
            // geometry() is relative to the strip's parent, so comparing it with the chat column's
            // rect relies on both having the same origin.
            EXPECT_TRUE(agent->chatColumn()->rect().contains(strip->geometry()));
            const QWidget* composer = agent->composer();
            const QRect composerInWindow(composer->mapTo(&window, QPoint(0, 0)), composer->size());
            EXPECT_FALSE(inWindow.intersects(composerInWindow))
                << "strip bottom " << inWindow.bottom() << ", composer top " << composerInWindow.top();
            // A strip squeezed to no height could slip through the checks above, so its height is
            // checked too.
            EXPECT_GT(strip->height(), 0);
        }
    }
}

// The smallest window, and the window's first size on a 1280x720 and a full-HD screen,
// under the toolbar: every page of the centre column shows its text whole, or scrolls.
TEST_F(MainWorkspaceViewTest, EveryCentrePageShowsAllItsTextAtTheFirstWindowSizes)
{
    // Placed under the test's own home folder; it must exist before the README is written into it.
    const QString folder = QDir(testHome.path(QStringLiteral("Notes"))).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeTestFile(folder + "/README.md", "# Notes\n"));
    const struct {
        const char* name;
        QSize size;
    } windows[] = {{"the smallest window", QSize(976, 560)}, {"1280x720", QSize(1177, 590)}, {"1920x1080", QSize(1766, 880)}};
    // Each page is a function, not a value, so that it runs after the view for that size has been
    // shown. The lambdas capture by reference and are used while the folder path is still in
    // scope.
    const struct {
        const char* name;
        std::function<void()> show;
    } pages[] = {
        {"welcome", [&] { workspace.setMainPanel(MainPanel::editor); }},
        {"editor tab", [&] {
             (void)QCoro::waitFor(workspace.openFile(QUrl::fromLocalFile(folder + "/README.md")));
         }},
        {"canvas", [&] {
             workspace.openInCanvas(folder + "/README.md", QStringLiteral("# Notes\n"), QStringLiteral("Markdown"));
         }},
        {"vault", [&] { workspace.setMainPanel(MainPanel::vault); }},
        {"terminal", [&] { workspace.setMainPanel(MainPanel::terminal); }},
        {"media studio", [&] { workspace.setMainPanel(MainPanel::media); }},
        {"game studio", [&] { workspace.setMainPanel(MainPanel::games); }},
    };
    for (const auto& w : windows) {
        for (const auto& page : pages) {
            SCOPED_TRACE(std::string(w.name) + " " + page.name);
            // A new view for each pair of window and page, so no layout is carried over from the
            // size before.
            MainWorkspaceView& v = showView(w.size.width(), w.size.height());
            page.show();
            // The column switches once control is back in the event loop; the page asked
            // for is made first here, so that the events below lay it out.
            (void)v.centreColumn()->currentPanel();
            QCoreApplication::processEvents();
            // The pages' room, or all that the agent column at its minimum leaves.
            const int left = v.width() - 260 - 2 * 8 - int(MainWorkspaceView::agentMinWidth);
            // A lower bound, counted with the sidebar at its full 260. At 1177 the rest is 1177 -
            // 260 - 16 - 520 = 381, so the centre must have at least that; at 1766 it is 970, and
            // the pages' room of 600 is the smaller demand.
            EXPECT_GE(v.centreColumn()->width(), qMin(int(MainWorkspaceView::centreRoomWidth), left));
            // Joining the findings puts the clipped texts into the failure message; no findings
            // give an empty string.
            EXPECT_EQ(TextClipping::findings(v.centreColumn()).join('\n').toStdString(), "");
        }
    }
}

TEST_F(MainWorkspaceViewTest, NothingReactsToTheFirstDisplay)
{
    // Each of these would call for a reaction if it came as a change with the view in place: a run
    // under way, a hidden agent column, a canvas with its output hidden and too low.
    engine.runStatusLine().setRunning(true);
    prefs.setAgentPanelHidden(true);
    prefs.setCenterOutputPanelVisible(false);
    prefs.setCenterOutputPanelHeight(100);
    prefs.setAgentPanelWidth(600);
    workspace.setMainPanel(MainPanel::canvas);
    // Keys are compared as well as values, since storing a preference unchanged would leave the
    // value alike but could add a key.
    const QStringList keysBefore = storedDefaults()->keys();

    showView();
    // The values set before the view existed, as they were.
    EXPECT_TRUE(prefs.agentPanelHidden());
    EXPECT_FALSE(prefs.centerOutputPanelVisible());
    EXPECT_DOUBLE_EQ(prefs.centerOutputPanelHeight(), 100);
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 600);
    EXPECT_EQ(storedDefaults()->keys(), keysBefore);

    // A repeated value is no change either.
    engine.runStatusLine().setRunning(true);
    // The view must react to a change and not to a call: these repeat what is already set, so the
    // output stays hidden and the width stays at 600.
    workspace.setMainPanel(MainPanel::canvas);
    prefs.setAgentPanelHidden(true);
    EXPECT_FALSE(prefs.centerOutputPanelVisible());
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 600);
}

TEST_F(MainWorkspaceViewTest, ARunStartBringsTheAgentAndTheOutputForwardAndTheEndChangesNothing)
{
    // Starts from the opposite of what a run wants: column hidden, output hidden, height under 180
    // and width under the target.
    prefs.setAgentPanelHidden(true);
    prefs.setCenterOutputPanelVisible(false);
    prefs.setCenterOutputPanelHeight(120);
    prefs.setAgentPanelWidth(600);
    MainWorkspaceView& v = showView(1920, 900);
    ASSERT_FALSE(v.agentColumn()->isVisible());

    // Nothing is pumped through the event loop before the checks, so the preferences have to
    // change within this call.
    engine.runStatusLine().setRunning(true);
    // Shown again, widened to 0.78 of the maximum, and the opened output panel chained
    // to its least usable height.
    EXPECT_FALSE(prefs.agentPanelHidden());
    EXPECT_TRUE(prefs.centerOutputPanelVisible());
    EXPECT_DOUBLE_EQ(prefs.centerOutputPanelHeight(), 180);
    // 0.78 * 1084 = 845.52, where 1084 is the maximum for a window of 1920. The preference keeps
    // the fraction; the widget below rounds it to 846.
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 0.78 * 1084);
    {
        // Confined to a block because it reads the defaults as they stand now, and more is stored
        // later in the test.
        const auto stored = storedDefaults();
        EXPECT_EQ(stored->boolValue("ws.agentPanelHidden"), false);
        EXPECT_EQ(stored->boolValue("ws.centerOutputPanelVisible"), true);
        EXPECT_EQ(stored->doubleValue("ws.centerOutputPanelHeight"), 180.0);
        EXPECT_EQ(stored->doubleValue("ws.agentPanelWidth"), 0.78 * 1084);
    }
    EXPECT_TRUE(v.agentColumn()->isVisible());
    EXPECT_EQ(v.agentColumn()->width(), qRound(0.78 * 1084));
    ASSERT_NE(v.centreColumn()->outputView(), nullptr);
    EXPECT_EQ(v.centreColumn()->outputView()->height(), 180);

    // The run ends: the layout stays as it is.
    prefs.setAgentPanelWidth(700); // the user narrows it during the run
    // Flushed first, so the width of 700 is already in the file and the comparison sees only what
    // the end of the run writes.
    const QByteArray before = [&] {
        defaults.flush();
        QFile file(defaults.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    engine.runStatusLine().setRunning(false);
    defaults.flush();
    QFile file(defaults.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the raw bytes catches a write to any key, not just to those this test knows of.
    EXPECT_EQ(file.readAll(), before);
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 700);

    // The next run start widens only what is narrower than 0.78 of the maximum.
    prefs.setAgentPanelWidth(900);
    // Counts as a new start because the run was ended above; a repeated true would be no change.
    // 900 is over 845.52, so the width is left alone.
    engine.runStatusLine().setRunning(true);
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 900);
}

TEST_F(MainWorkspaceViewTest, ARunStartUsesTheMaximumOfTheWindowAtThatMoment)
{
    prefs.setAgentPanelWidth(520);
    MainWorkspaceView& v = showView(1440, 900);
    // Resized after showing, with the width that matters read at the run start. The maximum
    // becomes 4000 - 836 = 3164 and the target 2467.92; one remembered from 1440 would be 0.78 *
    // 604 = 471.12, and the width would have stayed at 520.
    v.resize(4000, 900);
    engine.runStatusLine().setRunning(true);
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 0.78 * 3164);
}

TEST_F(MainWorkspaceViewTest, TheAgentColumnComingBackIsWidened)
{
    prefs.setAgentPanelWidth(520);
    MainWorkspaceView& v = showView(1920, 900);
    // Clicking the sidebar's own button covers the path from the button to the preference, and
    // from there to the column.
    QToolButton* toggle = v.sidebar()->agentPanelToggle();

    toggle->click(); // hidden: no reaction
    EXPECT_TRUE(prefs.agentPanelHidden());
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 520);
    EXPECT_FALSE(v.agentColumn()->isVisible());

    toggle->click(); // shown again
    EXPECT_FALSE(prefs.agentPanelHidden());
    // 813 is 0.75 of the 1084 maximum, a smaller share than the 0.78 a run start asks for.
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 813);
    EXPECT_EQ(storedDefaults()->doubleValue("ws.agentPanelWidth"), 813.0);
    EXPECT_TRUE(v.agentColumn()->isVisible());

    // The width is set while the column is hidden, so that showing it is the one change that could
    // widen it; 900 is over 813 and stays.
    prefs.setAgentPanelHidden(true);
    prefs.setAgentPanelWidth(900); // wide enough already
    prefs.setAgentPanelHidden(false);
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 900);
}

TEST_F(MainWorkspaceViewTest, TheCanvasAndAnOpenedOutputPanelGetTheOutputShown)
{
    prefs.setCenterOutputPanelVisible(false);
    prefs.setCenterOutputPanelHeight(100);
    showView();

    // One change leads to another: the canvas turns the output on, and turning it on raises a
    // height of 100 to 180.
    workspace.setMainPanel(MainPanel::canvas);
    EXPECT_TRUE(prefs.centerOutputPanelVisible());
    EXPECT_DOUBLE_EQ(prefs.centerOutputPanelHeight(), 180);
    {
        const auto stored = storedDefaults();
        EXPECT_EQ(stored->boolValue("ws.centerOutputPanelVisible"), true);
        EXPECT_EQ(stored->doubleValue("ws.centerOutputPanelHeight"), 180.0);
    }

    // Hiding it, and switching to the canvas while it shows, change nothing.
    prefs.setCenterOutputPanelVisible(false);
    // Going to another panel leaves a hidden output hidden; among the switches here, the one to
    // the canvas opens it.
    workspace.setMainPanel(MainPanel::browser);
    EXPECT_FALSE(prefs.centerOutputPanelVisible());
    prefs.setCenterOutputPanelVisible(true);
    // Set after the panel is open, so the two steps below start from a height already above 180
    // and must not pull it back.
    prefs.setCenterOutputPanelHeight(250);
    workspace.setMainPanel(MainPanel::canvas);
    EXPECT_DOUBLE_EQ(prefs.centerOutputPanelHeight(), 250);
    prefs.setCenterOutputPanelVisible(false);
    prefs.setCenterOutputPanelVisible(true); // opened at 250: stays
    EXPECT_DOUBLE_EQ(prefs.centerOutputPanelHeight(), 250);
}

TEST_F(MainWorkspaceViewTest, DividerDragsStoreEveryWidthWithinTheirBounds)
{
    MainWorkspaceView& v = showView(1920, 900);

    // The drags run in order on one view, each from where the last one ended: 260 + 50 = 310, then
    // 310 + 400 stops at 420, then 420 - 400 stops at 220. The agent's handle is on its left, so a
    // positive dx makes the column narrower: 1084 - 100 = 984.
    const struct {
        const char* name;
        PanelResizeHandle* handle;
        double dx;
        const char* key;
        double stored;
    } cases[] = {
        {"sidebar wider", v.sidebarDivider(), 50, "ws.sidebarWidth", 310},
        {"sidebar up to its maximum", v.sidebarDivider(), 400, "ws.sidebarWidth", 420},
        {"sidebar down to its minimum", v.sidebarDivider(), -400, "ws.sidebarWidth", 220},
        // The agent column starts shown at 1084 (1100 wished, the centre keeping its pages'
        // room beside the 220 sidebar): dragged from what shows.
        {"agent narrower", v.agentDivider(), 100, "ws.agentPanelWidth", 984},
        {"agent down to its minimum", v.agentDivider(), 2000, "ws.agentPanelWidth", 520},
        {"agent up to the window's maximum", v.agentDivider(), -2000, "ws.agentPanelWidth", 1084},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dragPanelHandle(c.handle, QPointF(c.dx, 0));
        // Read from the stored defaults, so the drag must have saved the width and not just moved
        // the columns.
        EXPECT_EQ(storedDefaults()->doubleValue(c.key), c.stored);
    }
    // The widgets end where the last drag of each divider left them, so what shows agrees with
    // what is stored.
    EXPECT_EQ(v.sidebar()->width(), 220);
    EXPECT_EQ(v.agentColumn()->width(), 1084);
}

TEST_F(MainWorkspaceViewTest, ToolbarActsOnTheWorkspaceAndTheRegistry)
{
    // In place before the open-folder action runs, so that the action gets a scripted answer.
    ScriptedDialogs::Scope dialogs;
    MainWorkspaceView& v = showView();

    EXPECT_EQ(v.browserAction()->toolTip(), "Show Browser in center panel");
    EXPECT_EQ(v.terminalAction()->toolTip(), "Show Terminal in center panel");
    EXPECT_EQ(v.canvasAction()->toolTip(), "Show code canvas in center panel");

    // Terminal and browser move the sidebar and the centre together. The canvas moves the centre
    // alone, which is why the sidebar is still on the browser after it.
    v.terminalAction()->trigger();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::terminal);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
    v.browserAction()->trigger();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::browser);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::browser);
    v.canvasAction()->trigger();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::browser);

    const QString folder = DuziveInstallLayout::projectsRoot() + "/project";
    QDir().mkpath(folder);
    // The answer is set first because the action asks during trigger(), and the root is read
    // straight after it.
    dialogs->answerOpenFolder(folder);
    v.openFolderAction()->trigger();
    ASSERT_TRUE(workspace.rootURL().has_value());
    EXPECT_EQ(workspace.rootURL()->toLocalFile(), folder);

    // The mode is chosen, then saved.
    v.fastSegment()->click();
    EXPECT_EQ(registry.agentMode(), AgentMode::fast);
    EXPECT_EQ(storedDefaults()->stringValue("vodozev.agentMode"), "fast");
    EXPECT_TRUE(v.fastSegment()->isChecked());
    // Now the other way round: the registry is changed directly and the segments must follow, with
    // one unchecked as the other is checked.
    registry.setAgentMode(AgentMode::max);
    EXPECT_TRUE(v.maxSegment()->isChecked());
    EXPECT_FALSE(v.fastSegment()->isChecked());

    EXPECT_EQ(v.modelLabel()->text(), registry.activeProfile().name);
    // The switch to all models changes only the label's text; the active profile is still there to
    // be named when it is turned off.
    prefs.setUseAllModelsEnabled(true);
    EXPECT_EQ(v.modelLabel()->text(), "All Models");
    prefs.setUseAllModelsEnabled(false);
    EXPECT_EQ(v.modelLabel()->text(), registry.activeProfile().name);

    // The line break must survive: the label shows the whole status text, not its first line.
    engine.runStatusLine().post(StatusSource::run, "Reading main.cpp\nstep 2");
    EXPECT_EQ(v.statusLabel()->text(), "Reading main.cpp\nstep 2");
}

TEST_F(MainWorkspaceViewTest, EachShowingAppliesTheLaunchProjectPolicy)
{
    const QString folder = DuziveInstallLayout::projectsRoot() + "/project";
    QDir().mkpath(folder);
    const QUrl url = QUrl::fromLocalFile(folder);

    // Discovery paused: each time the view comes on screen it starts with no folder.
    defaults.setBool("projects.discoveryPaused", true);
    // Opened before the view exists, so the policy applied at the first showing has a folder to
    // close.
    workspace.openFolder(url, false, false);
    MainWorkspaceView& v = showView();
    EXPECT_FALSE(workspace.rootURL().has_value());
    workspace.openFolder(url, false, false);
    // Hiding and showing the same view must apply the policy again, so it cannot be tied to
    // construction.
    v.hide();
    v.show();
    EXPECT_FALSE(workspace.rootURL().has_value());

    defaults.setBool("projects.discoveryPaused", false);
    // With discovery no longer paused, the same steps leave the folder open, which shows that the
    // setting closed it before and not the showing itself.
    workspace.openFolder(url, false, false);
    v.hide();
    v.show();
    EXPECT_EQ(workspace.rootURL(), url);
}

// The start empties the workspace (the policy puts the sidebar on Files) and its wiring,
// run when the view appears, chooses the chats: the first frame shows the chats' detail,
// built once with the sidebar, never replaced by one for Files on the way.
TEST_F(MainWorkspaceViewTest, TheFirstShowingKeepsTheDetailOfThePanelTheStartEndsOn)
{
    defaults.setBool("projects.discoveryPaused", true);
    // Built by hand and not with showView(), because the handler below must be connected before
    // the first show.
    view = std::make_unique<MainWorkspaceView>(workspace, EngineViewParts::of(engine), registry, prefs);
    // The pointer is kept to compare identity later: a detail swapped for Files and back would be
    // a different widget showing the same panel.
    QWidget* built = view->sidebar()->detail();
    ASSERT_EQ(view->sidebar()->detailPanel(), SidebarPanel::chats);
    QList<SidebarPanel> seenByTheWiring;
    // Stands in for the application's wiring. It records the panel it finds before choosing the
    // chats, which gives away whether the policy has already run.
    QObject::connect(view.get(), &MainWorkspaceView::appeared, view.get(), [&] {
        seenByTheWiring << workspace.sidebarPanel();
        workspace.selectPanel(SidebarPanel::chats);
    });
    view->resize(1440, 900);
    view->show();
    QCoreApplication::processEvents();

    // One entry means the signal came once, and its value shows that the policy had already moved
    // the sidebar to Files.
    EXPECT_EQ(seenByTheWiring, QList<SidebarPanel>{SidebarPanel::files}) << "the wiring runs after the policy";
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);
    EXPECT_EQ(view->sidebar()->detail(), built);
    EXPECT_EQ(view->sidebar()->detailPanel(), SidebarPanel::chats);
    EXPECT_TRUE(view->sidebar()->panelRow(SidebarPanel::chats)->isSelected());

    // Without the wiring's choice the policy's Files panel shows.
    view->hide();
    // Null receiver and null slot cut every connection of this signal, so the second showing runs
    // the policy with nothing after it.
    QObject::disconnect(view.get(), &MainWorkspaceView::appeared, nullptr, nullptr);
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->sidebar()->detailPanel(), SidebarPanel::files);
    EXPECT_TRUE(view->sidebar()->panelRow(SidebarPanel::files)->isSelected());
}

TEST_F(MainWorkspaceViewTest, TheWindowTakesTheTitleAndTheSchemeWhenShown)
{
    // The title and palette belong to the window and not to the view, so the view is given a real
    // window to act on.
    QMainWindow window;
    auto* v = new MainWorkspaceView(workspace, EngineViewParts::of(engine), registry, prefs);
    window.addToolBar(v->toolBar());
    window.setCentralWidget(v);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), MainWorkspaceView::versionTitle(QCoreApplication::applicationVersion()));
    EXPECT_EQ(window.palette().color(QPalette::Window), StudioTheme::bg());
    // The palette has to follow a change of mode while the window is open. Going to the system
    // mode afterwards brings the first colour back, in line with usesLightScheme() being false for
    // it.
    prefs.setThemeMode(StudioThemeMode::light);
    EXPECT_NE(window.palette().color(QPalette::Window), StudioTheme::bg());
    prefs.setThemeMode(StudioThemeMode::system);
    EXPECT_EQ(window.palette().color(QPalette::Window), StudioTheme::bg());
}

// `top` drawn over `base`, as the screen shows a translucent colour.
QColor over(const QColor& base, const QColor& top)
{
    // Each channel is mixed by the top colour's opacity: with a = 0.25, a base of 0.2 under a top
    // of 1.0 gives 0.15 + 0.25 = 0.4. The result is opaque, so it can be compared with a pixel.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(base.redF() * (1 - a) + top.redF() * a),
                            float(base.greenF() * (1 - a) + top.greenF() * a),
                            float(base.blueF() * (1 - a) + top.blueF() * a));
}

::testing::AssertionResult looksLike(const QImage& image, QPoint at, const QColor& expected)
{
    const QColor seen = image.pixelColor(at);
    // The largest difference of the three channels decides, so two close channels cannot hide one
    // that is far off.
    const int delta = std::max({std::abs(seen.red() - expected.red()), std::abs(seen.green() - expected.green()),
                                std::abs(seen.blue() - expected.blue())});
    // Leaves room for rounding when translucent colours are blended: 100 against 103 passes, 100
    // against 104 fails.
    if (delta <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << at.x() << ", " << at.y() << ") " << seen.name().toStdString()
                                         << " instead of " << expected.name().toStdString();
}

TEST_F(MainWorkspaceViewTest, ScreenshotsShowWhereColumnsDividersAndTheOutputPanelBeginAndEnd)
{
    // The same translucent border colour looks different over different backgrounds, so the column
    // dividers and the output divider need an expected colour each.
    const QColor divider = over(StudioTheme::bg(), StudioTheme::border());
    const QColor outputDivider = over(StudioTheme::editor(), StudioTheme::border());
    // The centre gets what is left: at 1100 it is 1100 - 220 - 16 - 450 = 414, the same as the
    // chat's 450 - 36, so the even split shows in the picture too.
    const struct {
        int width;
        int height;
        int agent; // shown agent width
        int sidebar;
    } sizes[] = {{1440, 900, 620, 220}, {1100, 700, 450, 220}, {1920, 1000, 1044, 260}};
    prefs.setAgentPanelWidth(1100);
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.width);
        QMainWindow window;
        auto* v = new MainWorkspaceView(workspace, EngineViewParts::of(engine), registry, prefs);
        window.addToolBar(v->toolBar());
        window.setCentralWidget(v);
        window.show();
        // The toolbar's height is added on top, so that the view below it gets about the height
        // asked for; the exact one is read back further down.
        window.resize(s.width, s.height + v->toolBar()->sizeHint().height());
        QCoreApplication::processEvents();
        ASSERT_EQ(v->width(), s.width);
        const int h = v->height();
        // The positions below are used directly as pixel indexes, which needs one image pixel for
        // each point.
        const QImage shot = window.grab().toImage();
        const QString file = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("main-window-%1x%2.png").arg(s.width).arg(s.height));
        shot.save(file);

        // The view starts below the toolbar, so every sample is shifted by its origin in the
        // window.
        const QPoint o = v->mapTo(&window, QPoint(0, 0));
        const int mid = o.y() + h / 2;
        // The agent column is measured from the right edge: 1440 - 620 = 820 is its first pixel,
        // and its divider covers 812 to 819.
        const int agentX = s.width - s.agent;
        // The sidebar, its divider, the centre after it, the agent divider just before
        // the agent column, which runs to the window's edge.
        const int sb = s.sidebar;
        EXPECT_TRUE(looksLike(shot, {o.x() + 1, mid}, StudioTheme::sidebar()));
        EXPECT_TRUE(looksLike(shot, {o.x() + sb - 1, mid}, StudioTheme::sidebar()));
        // The first and the last of the divider's 8 pixels, so a divider that is too narrow or out
        // of place by a pixel or two is noticed.
        EXPECT_TRUE(looksLike(shot, {o.x() + sb, mid}, divider));
        EXPECT_TRUE(looksLike(shot, {o.x() + sb + 7, mid}, divider));
        // The centre, under its welcome text and over the output panel.
        const int outputTop = o.y() + h - 180;
        // 9 above the output's top is the last row before its divider, which covers the 8 rows
        // below. The samples are the centre's first and last columns, so its whole width is pinned
        // down.
        EXPECT_TRUE(looksLike(shot, {o.x() + sb + 8, outputTop - 9}, StudioTheme::editor()));
        EXPECT_TRUE(looksLike(shot, {o.x() + agentX - 9, outputTop - 9}, StudioTheme::editor()));
        EXPECT_TRUE(looksLike(shot, {o.x() + agentX - 8, mid}, divider));
        EXPECT_TRUE(looksLike(shot, {o.x() + agentX - 1, mid}, divider));
        // The agent column's first pixel. Together with the divider sample just left of it, this
        // fixes the border to the pixel.
        EXPECT_TRUE(looksLike(shot, {o.x() + agentX, mid}, StudioTheme::sidebar()));
        // The header band reaches the window's edge (lower down the transcript's scroll
        // bar does).
        EXPECT_TRUE(looksLike(shot, {o.x() + s.width - 1, o.y() + 8}, StudioTheme::sidebar()));

        // The output panel: its divider 8 points above its 180 points, its header on the
        // panel colour, its text on the editor colour down to the bottom.
        const int x = o.x() + sb + 8 + 4;
        // Sampled 4 pixels into the centre, in one vertical line: editor colour, then the
        // divider's first and last rows, then the header.
        EXPECT_TRUE(looksLike(shot, {x, outputTop - 9}, StudioTheme::editor()));
        EXPECT_TRUE(looksLike(shot, {x, outputTop - 8}, outputDivider));
        EXPECT_TRUE(looksLike(shot, {x, outputTop - 1}, outputDivider));
        EXPECT_TRUE(looksLike(shot, {x, outputTop + 1}, StudioTheme::panel()));
        // Two rows above the bottom of the view, so the output's text area must fill the panel to
        // its end.
        EXPECT_TRUE(looksLike(shot, {x, o.y() + h - 2}, StudioTheme::editor()));
    }
}

} // namespace
