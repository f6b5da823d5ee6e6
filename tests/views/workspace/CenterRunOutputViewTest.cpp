/*
 * Checks the run output panel: how status, log and placeholder become one text, how that text is
 * refreshed and scrolled, and what the header and hide button do. The tests change the engine's
 * live state, the workspace or the preferences and read the result from the view's widgets. The
 * output area refreshes late, so a test waits with settle() before reading it, while the header is
 * read straight after a change.
 */
#include "support/EventLoopWait.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/workspace/CenterRunOutputView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include "support/LiveStateSeed.h"

TEST(CenterRunOutputText, JoinsStatusAndLogOrExplainsWhatWillAppear)
{
    const QString noFolder = QStringLiteral("Output from builds and terminal commands appears here.\n"
                                            "Open a folder or run a task.");
    const QString ready = QStringLiteral("Ready \u2014 agent output and xcodebuild logs show here while working.");
    // Covers the four combinations of status and log, with the folder flag deciding the text only
    // when both are empty. With both set, a blank line parts them: "Step 2" and "line" give
    // "Status: Step 2\n\nline".
    const struct {
        QString status;
        QString log;
        bool folderOpen;
        QString expected;
    } cases[] = {
        {{}, {}, false, noFolder},
        {{}, {}, true, ready},
        {QStringLiteral("Building"), {}, false, QStringLiteral("Status: Building")},
        // The log is shown exactly as published: no trimming of its blank edges.
        {{}, QStringLiteral("\n$ make\nok\n"), true, QStringLiteral("\n$ make\nok\n")},
        {QStringLiteral("Step 2"), QStringLiteral("line"), true, QStringLiteral("Status: Step 2\n\nline")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CenterRunOutputView::outputText(c.status, c.log, c.folderOpen), c.expected)
            << c.status.toStdString() << " | " << c.log.toStdString();
}

class CenterRunOutputViewTest : public TestHomeFixture {
protected:
    TestClock::Scope clockScope;
    StudioPreferences prefs{UserDefaults::standard()};
    // Built from prefs, so it has to be declared after it.
    WorkspaceStore workspace{prefs, UserDefaults::standard()};
    AgentEngine engine;

    static QString longLog(int lines)
    {
        QStringList all;
        for (int i = 0; i < lines; ++i)
            all << QStringLiteral("line %1 of the build output").arg(i);
        // join puts breaks only between lines, so 400 lines make 400 text blocks with no empty one
        // at the end.
        return all.join(u'\n');
    }

    // The output area takes a change at the end of the frame it came in.
    static void settle(const CenterRunOutputView& view)
    {
        // A fatal assertion leaves only this helper; after a timeout the calling test carries on
        // and its own checks run too.
        ASSERT_TRUE(processEventsUntil([&] { return !view.isRefreshPending(); }));
    }
};

TEST_F(CenterRunOutputViewTest, AChangeScrollsToTheEndButTheFirstShowingDoesNot)
{
    LiveStateSeed(engine.live()).setTerminalLog(longLog(400));
    CenterRunOutputView view(engine.live(), workspace, prefs);
    // Kept low so that 400 lines overflow it. Without a scroll range, 0 would equal the maximum
    // and the scroll checks below would prove nothing.
    view.resize(500, 180);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.outputArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    LiveStateSeed(engine.live()).setTerminalLog(engine.live().terminalLog() + QStringLiteral("\nnew line"));
    settle(view);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(view.outputArea()->toPlainText().endsWith(QStringLiteral("\nnew line")));

    // Also when the user had scrolled up to read.
    bar->setValue(0);
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("Linking"));
    settle(view);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(view.outputArea()->toPlainText().startsWith(QStringLiteral("Status: Linking\n\nline 0 ")));

    // A log the engine cut to its tail replaces the text instead of growing it.
    LiveStateSeed(engine.live()).setTerminalLog(QStringLiteral("tail only"));
    settle(view);
    EXPECT_EQ(view.outputArea()->toPlainText(), QStringLiteral("Status: Linking\n\ntail only"));

    // Opening a folder changes the placeholder only.
    engine.runStatusLine().post(StatusSource::run, {});
    LiveStateSeed(engine.live()).setTerminalLog({});
    // Status and log are both empty now, which is the one case where the placeholder shows.
    settle(view);
    EXPECT_TRUE(view.outputArea()->toPlainText().startsWith(QStringLiteral("Output from builds")));
    workspace.openFolder(QUrl::fromLocalFile(testHome.home()), false, false);
    settle(view);
    EXPECT_TRUE(view.outputArea()->toPlainText().startsWith(QStringLiteral("Ready")));
}

// Each step changes the status line above the log: the log already laid out stays
// (a block marked before the change is the same block after it), whatever its length.
TEST_F(CenterRunOutputViewTest, ANewStatusKeepsTheLaidOutLog)
{
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("Step 1"));
    LiveStateSeed(engine.live()).setTerminalLog(longLog(300));
    CenterRunOutputView view(engine.live(), workspace, prefs);
    QTextDocument* document = view.outputArea()->document();
    const int marked = 150;
    // A block's user state is -1 until set, so a block created anew by replacing the text would
    // not carry 42.
    document->findBlockByNumber(marked).setUserState(42);

    struct Change {
        const char* name;
        QString status;
        QString appended;
    };
    const Change changes[] = {
        {"a longer status", QStringLiteral("Step 2 of 128 — reading the project's notes"), {}},
        {"a shorter status and a grown log", QStringLiteral("3"), QStringLiteral("\nline added")},
        {"a status over two lines", QStringLiteral("Step 4\nwriting"), QStringLiteral("\nanother line")},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        engine.runStatusLine().post(StatusSource::run, change.status);
        if (!change.appended.isEmpty())
            LiveStateSeed(engine.live()).setTerminalLog(engine.live().terminalLog() + change.appended);
        settle(view);
        EXPECT_EQ(view.outputArea()->toPlainText(),
                  CenterRunOutputView::outputText(change.status, engine.live().terminalLog(), false));
        const int shift = int(change.status.count(u'\n'));
        EXPECT_EQ(document->findBlockByNumber(marked + shift).userState(), 42);
    }
}

TEST_F(CenterRunOutputViewTest, TheHeaderShowsTheSpinnerAndStatusOnlyWhileRunning)
{
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("Compiling main.swift"));
    CenterRunOutputView view(engine.live(), workspace, prefs);
    // isVisible() is true only when the parents are shown as well, so without this the two checks
    // for hidden widgets would pass for the wrong reason.
    view.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.spinner()->isVisible());
    EXPECT_FALSE(view.headerStatus()->isVisible());

    engine.runStatusLine().setRunning(true);
    // No events are processed after setRunning(), so this also requires the header to follow the
    // running state at once.
    EXPECT_TRUE(view.spinner()->isVisible());
    EXPECT_TRUE(view.headerStatus()->isVisible());
    EXPECT_EQ(view.headerStatus()->text(), QStringLiteral("Compiling main.swift"));
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("Linking"));
    EXPECT_EQ(view.headerStatus()->text(), QStringLiteral("Linking"));

    engine.runStatusLine().setRunning(false);
    EXPECT_FALSE(view.spinner()->isVisible());
    EXPECT_FALSE(view.headerStatus()->isVisible());
}

TEST_F(CenterRunOutputViewTest, TheHideButtonStoresThePanelHidden)
{
    CenterRunOutputView view(engine.live(), workspace, prefs);
    EXPECT_EQ(view.hideButton()->toolTip(), QStringLiteral("Hide output panel"));
    // click() works on an enabled button even though the view was never shown.
    view.hideButton()->click();
    EXPECT_FALSE(prefs.centerOutputPanelVisible());
    // Reads the stored key as well as the preference object, so the choice is known to have
    // reached the defaults.
    EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("ws.centerOutputPanelVisible")), false);
}
