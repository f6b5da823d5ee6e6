#include "LiveStateFixture.h"

#include "models/TerminalStreamEvent.h"
#include "platform/RunBlocking.h"
#include "platform/WorkPool.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/TerminalStream.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <memory>
#include "support/LiveStateSeed.h"

namespace {

class TerminalStreamRelayTest : public LiveStateFixture {
protected:
    ~TerminalStreamRelayTest() override
    {
        while (terminal.depth() > 0)
            terminal.endTerminalStreaming();
    }

    static void deliverQueuedEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(TerminalStreamRelayTest, NestedScopesShowThePanelOnceAndClearTheHandlerOnlyAtDepthZero)
{
    EXPECT_FALSE(ToolExecutor::terminalStreamHandler());

    terminal.activateTerminalStreaming(true);
    terminal.activateTerminalStreaming(true);
    EXPECT_EQ(host.terminalShown, 1);
    EXPECT_EQ(terminal.depth(), 2);
    EXPECT_TRUE(ToolExecutor::terminalStreamHandler());

    terminal.endTerminalStreaming();
    EXPECT_TRUE(ToolExecutor::terminalStreamHandler()) << "an inner scope's end keeps the handler";
    terminal.endTerminalStreaming();
    EXPECT_FALSE(ToolExecutor::terminalStreamHandler());
    terminal.endTerminalStreaming();
    EXPECT_EQ(terminal.depth(), 0) << "never below zero";

    // A scope that does not ask for the panel still brings it forward for each command.
    terminal.activateTerminalStreaming(false);
    EXPECT_EQ(host.terminalShown, 1);
    ToolExecutor::emitTerminalEvent(TerminalStreamEvent::beginCommand(QStringLiteral("ls"), std::nullopt));
    deliverQueuedEvents();
    EXPECT_EQ(host.terminalShown, 2);
    EXPECT_EQ(live.terminalLog(), QStringLiteral("$ ls\n"));
}

TEST_F(TerminalStreamRelayTest, RealCommandStreamsBeginOutputAndExitCodeInOrder)
{
    const QString folder = home.root();
    const QString command = QStringLiteral("printf 'one\\n'; printf 'two\\n' >&2; exit 3");
    terminal.activateTerminalStreaming(false);
    auto run = [command, folder] { return ToolExecutor::runTerminal(command, folder); };
    const QString answer = QCoro::waitFor(runBlocking(&live, run));
    deliverQueuedEvents();
    EXPECT_TRUE(answer.contains(QStringLiteral("[exit 3]"))) << answer.toStdString();

    const QString& log = live.terminalLog();
    const QString begin = QStringLiteral("$ ") + command + QStringLiteral("  # ");
    EXPECT_TRUE(log.startsWith(begin)) << log.toStdString();
    const qsizetype one = log.indexOf(QStringLiteral("one\n"));
    const qsizetype two = log.indexOf(QStringLiteral("two\n"));
    EXPECT_GT(one, 0);
    EXPECT_GT(two, one);
    EXPECT_TRUE(log.endsWith(QStringLiteral("\n[exit 3]\n"))) << log.toStdString();

    ASSERT_FALSE(live.liveActivityFeed().isEmpty());
    const LiveActivityFeedEntry& started = live.liveActivityFeed().first();
    EXPECT_EQ(started.kind, LiveActivityFeedKind::terminal);
    EXPECT_EQ(started.title, QStringLiteral("$ ") + command);
    EXPECT_TRUE(started.detail.startsWith(QStringLiteral(" ("))) << started.detail.toStdString();
    EXPECT_EQ(host.terminalShown, 1);
}

TEST_F(TerminalStreamRelayTest, EventsWaitForTheMainThreadAndAreDroppedOnceTheRelayIsGone)
{
    auto doomed = std::make_unique<LiveParts>();
    doomed->terminal.activateTerminalStreaming(false);
    const ToolExecutor::TerminalStreamHandler handler = ToolExecutor::terminalStreamHandler();
    ASSERT_TRUE(handler);

    WorkPool::run([handler] { handler(TerminalStreamEvent::output(QStringLiteral("early"))); }).waitForFinished();
    EXPECT_EQ(doomed->live.terminalLog(), QString()) << "nothing changes on the runner's thread";
    deliverQueuedEvents();
    EXPECT_EQ(doomed->live.terminalLog(), QStringLiteral("early"));

    WorkPool::run([handler] { handler(TerminalStreamEvent::output(QStringLiteral("late"))); }).waitForFinished();
    doomed.reset();
    EXPECT_FALSE(ToolExecutor::terminalStreamHandler()) << "a destroyed relay leaves no handler behind";
    deliverQueuedEvents(); // must not reach the destroyed relay
}

TEST_F(TerminalStreamRelayTest, ABurstOfPiecesReachesTheLogInOrderInOneChange)
{
    terminal.activateTerminalStreaming(false);
    const ToolExecutor::TerminalStreamHandler handler = ToolExecutor::terminalStreamHandler();
    ASSERT_TRUE(handler);
    QString expected;
    for (int piece = 0; piece < 500; ++piece)
        expected += QStringLiteral("line %1\n").arg(piece);
    WorkPool::run([handler] {
        for (int piece = 0; piece < 500; ++piece)
            handler(TerminalStreamEvent::output(QStringLiteral("line %1\n").arg(piece)));
        handler(TerminalStreamEvent::end(1));
        handler(TerminalStreamEvent::beginCommand(QStringLiteral("ls"), std::nullopt));
        handler(TerminalStreamEvent::output(QStringLiteral("after")));
    }).waitForFinished();

    int changes = 0;
    QObject::connect(&live, &LiveState::terminalLogChanged, &live, [&changes] { ++changes; });
    deliverQueuedEvents();
    EXPECT_EQ(live.terminalLog(), expected + QStringLiteral("\n[exit 1]\n$ ls\nafter"));
    // The 500 pieces are one append; the exit line, the next command and its output follow.
    EXPECT_LE(changes, 4);
}

// A command that prints megabytes at once is taken in over several calls, in order, and
// never cut inside a character.
TEST_F(TerminalStreamRelayTest, AHugeOutputIsTakenInOverSeveralCallsInOrder)
{
    terminal.activateTerminalStreaming(false);
    const ToolExecutor::TerminalStreamHandler handler = ToolExecutor::terminalStreamHandler();
    ASSERT_TRUE(handler);
    // The emoji's two units straddle the end of the first call's share.
    const QString emoji = QStringLiteral("\U0001F600");
    const QString rest = QString(50'000, u'b');
    const QString huge = QString(64 * 1024 - 1, u'a') + emoji + rest;
    WorkPool::run([handler, huge] {
        handler(TerminalStreamEvent::output(huge));
        handler(TerminalStreamEvent::end(1));
        handler(TerminalStreamEvent::beginCommand(QStringLiteral("ls"), std::nullopt));
        handler(TerminalStreamEvent::output(QStringLiteral("after")));
    }).waitForFinished();

    int changes = 0;
    QObject::connect(&live, &LiveState::terminalLogChanged, &live, [&changes] { ++changes; });
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1) << "one call takes one share";
    EXPECT_FALSE(live.terminalLog().contains(u'b'));
    deliverQueuedEvents();
    const QString& log = live.terminalLog();
    EXPECT_TRUE(log.endsWith(emoji + rest + QStringLiteral("\n[exit 1]\n$ ls\nafter")));
    EXPECT_TRUE(log.isValidUtf16());
    EXPECT_GE(changes, 2);
}

TEST_F(TerminalStreamRelayTest, StreamEventsAndCommandLinesAsLogged)
{
    struct Case {
        const char* name;
        TerminalStreamEvent event;
        QString log;
        QString feedDetail;
    };
    const Case cases[] = {
        {"exit 2", TerminalStreamEvent::end(2), QStringLiteral("\n[exit 2]\n"), {}},
        {"exit -1", TerminalStreamEvent::end(-1), QStringLiteral("\n[exit -1]\n"), {}},
        {"exit 0", TerminalStreamEvent::end(0), QString(), {}},
        {"no exit code", TerminalStreamEvent::end(std::nullopt), QString(), {}},
        {"empty chunk", TerminalStreamEvent::output(QString()), QString(), {}},
        {"chunk kept as is", TerminalStreamEvent::output(QStringLiteral("a\tb")), QStringLiteral("a\tb"), {}},
        {"empty folder", TerminalStreamEvent::beginCommand(QStringLiteral("make"), QString()),
         QStringLiteral("$ make\n"), QString()},
        {"folder", TerminalStreamEvent::beginCommand(QStringLiteral("make"), QStringLiteral("/w/p")),
         QStringLiteral("$ make  # /w/p\n"), QStringLiteral(" (/w/p)")},
    };
    terminal.activateTerminalStreaming(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clearLog();
        LiveStateSeed(live).setLiveActivityFeed({});
        ToolExecutor::emitTerminalEvent(c.event);
        deliverQueuedEvents();
        EXPECT_EQ(live.terminalLog(), c.log);
        if (c.event.kind == TerminalStreamEvent::Kind::BeginCommand) {
            ASSERT_EQ(live.liveActivityFeed().size(), 1);
            EXPECT_EQ(live.liveActivityFeed().first().title, QStringLiteral("$ make"));
            EXPECT_EQ(live.liveActivityFeed().first().detail, c.feedDetail);
        }
    }
}

} // namespace
