/*
 * Follows terminal output from a command into the engine's log and activity feed, then checks the
 * chat and activity transcripts, the connection line and the server ping. Activating streaming
 * installs a process-wide handler on ToolExecutor; events given to it are queued and take effect
 * when the main thread processes them, so tests deliver queued events before reading the log.
 * Scopes nest through a depth counter, and the handler goes when it returns to zero. The ping
 * tests point the endpoints at this machine and also cover owners destroyed while a check is in
 * flight.
 */
#include "EngineFixture.h"

#include "models/TerminalStreamEvent.h"
#include "platform/RunBlocking.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/ai/AIEndpoints.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/TerminalStream.h"
#include "support/FakeHttpServer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QSemaphore>
#include <QTimeZone>
#include <memory>

namespace {

class AgentEngineStreamTest : public EngineFixture {
protected:
    // The handler is process-wide, so a scope left open by a test would leak into the next one.
    // Each end lowers the depth by one, which is what ends the loop.
    ~AgentEngineStreamTest() override
    {
        while (engine.state().terminalStreamDepth > 0)
            engine.endTerminalStreaming();
    }

    // Several passes give events posted while others are being handled a turn as well. It does not
    // wait for work on other threads, so callers first make sure that work has finished.
    static void deliverQueuedEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The caller supplies the date so that transcript stamps are predictable; the id is fresh each
    // time.
    static ChatMessage messageOf(ChatMessageRole role, const QString& text, const QDateTime& date)
    {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = role;
        message.text = text;
        message.date = date;
        return message;
    }

};

TEST_F(AgentEngineStreamTest, NestedScopesShowThePanelOnceAndClearTheHandlerOnlyAtDepthZero)
{
    // Checks the starting point: with a handler left from elsewhere, the later checks on its
    // presence would prove nothing.
    EXPECT_FALSE(ToolExecutor::terminalStreamHandler());

    engine.activateTerminalStreaming(true);
    engine.activateTerminalStreaming(true);
    // Two scopes asked for the panel but it was shown once, while the depth counts both.
    EXPECT_EQ(workspaceActions.terminalShown, 1);
    EXPECT_EQ(engine.state().terminalStreamDepth, 2);
    EXPECT_TRUE(ToolExecutor::terminalStreamHandler());

    engine.endTerminalStreaming();
    EXPECT_TRUE(ToolExecutor::terminalStreamHandler()) << "an inner scope's end keeps the handler";
    engine.endTerminalStreaming();
    EXPECT_FALSE(ToolExecutor::terminalStreamHandler());
    engine.endTerminalStreaming();
    EXPECT_EQ(engine.state().terminalStreamDepth, 0) << "never below zero";

    // A scope that does not ask for the panel still brings it forward for each command.
    engine.activateTerminalStreaming(false);
    // Still 1, so opening this scope did not show the panel; the command that follows raises it to
    // 2.
    EXPECT_EQ(workspaceActions.terminalShown, 1);
    // Even an event sent from the main thread goes through the queue, hence the delivery before
    // the log is read. With no folder, the log line has no "  # " part.
    ToolExecutor::emitTerminalEvent(TerminalStreamEvent::beginCommand(QStringLiteral("ls"), std::nullopt));
    deliverQueuedEvents();
    EXPECT_EQ(workspaceActions.terminalShown, 2);
    EXPECT_EQ(engine.terminalLog(), QStringLiteral("$ ls\n"));
}

TEST_F(AgentEngineStreamTest, RealCommandStreamsBeginOutputAndExitCodeInOrder)
{
    const QString folder = home.root();
    // Writes one line to each output stream and exits with a non-zero code, so a single run covers
    // both streams and the exit line. The doubled backslash leaves the newline for the shell's
    // printf to make.
    const QString command = QStringLiteral("printf 'one\\n'; printf 'two\\n' >&2; exit 3");
    engine.activateTerminalStreaming(false);
    auto run = [command, folder] { return ToolExecutor::runTerminal(command, folder); };
    // waitFor runs an event loop until the command is done, so some stream events may have arrived
    // already; the delivery after it brings in the rest.
    const QString answer = QCoro::waitFor(runBlocking(&engine, run));
    deliverQueuedEvents();
    EXPECT_TRUE(answer.contains(QStringLiteral("[exit 3]"))) << answer.toStdString();

    const QString& log = engine.terminalLog();
    const QString begin = QStringLiteral("$ ") + command + QStringLiteral("  # ");
    EXPECT_TRUE(log.startsWith(begin)) << log.toStdString();
    // The echoed command holds a backslash and an "n" after "one", not a real newline, so this
    // search skips the echo and finds the program's output.
    const qsizetype one = log.indexOf(QStringLiteral("one\n"));
    const qsizetype two = log.indexOf(QStringLiteral("two\n"));
    EXPECT_GT(one, 0);
    EXPECT_GT(two, one);
    EXPECT_TRUE(log.endsWith(QStringLiteral("\n[exit 3]\n"))) << log.toStdString();

    ASSERT_FALSE(engine.liveActivityFeed().isEmpty());
    const LiveActivityFeedEntry& started = engine.liveActivityFeed().first();
    EXPECT_EQ(started.kind, LiveActivityFeedKind::terminal);
    EXPECT_EQ(started.title, QStringLiteral("$ ") + command);
    // Only the opening of the folder part is compared, so the test does not depend on how the path
    // is spelled.
    EXPECT_TRUE(started.detail.startsWith(QStringLiteral(" ("))) << started.detail.toStdString();
    // The scope was opened without asking for the panel, so this one showing comes from the
    // command itself.
    EXPECT_EQ(workspaceActions.terminalShown, 1);
}

TEST_F(AgentEngineStreamTest, EventsWaitForTheMainThreadAndAreDroppedOnceTheEngineIsGone)
{
    // A separate engine on the heap, so the test can destroy it while an event is still queued.
    auto doomed = std::make_unique<AgentEngine>();
    doomed->activateTerminalStreaming(false);
    // Keeps a copy of the handler, so the worker can call it without looking it up again.
    const ToolExecutor::TerminalStreamHandler handler = ToolExecutor::terminalStreamHandler();
    ASSERT_TRUE(handler);

    // Waiting for the worker blocks the main thread without running its event loop. The event is
    // therefore posted but not yet delivered, and the log must still be empty.
    WorkPool::run([handler] { handler(TerminalStreamEvent::output(QStringLiteral("early"))); }).waitForFinished();
    EXPECT_EQ(doomed->terminalLog(), QString()) << "nothing changes on the runner's thread";
    deliverQueuedEvents();
    EXPECT_EQ(doomed->terminalLog(), QStringLiteral("early"));

    // The order matters: the event is queued while the engine is alive, and the engine is
    // destroyed before delivery. Swapping the two would no longer test an event already under way.
    WorkPool::run([handler] { handler(TerminalStreamEvent::output(QStringLiteral("late"))); }).waitForFinished();
    doomed.reset();
    EXPECT_FALSE(ToolExecutor::terminalStreamHandler()) << "a destroyed engine leaves no handler behind";
    deliverQueuedEvents(); // must not reach the destroyed engine
}

TEST_F(AgentEngineStreamTest, StreamEventsAndCommandLinesAsLogged)
{
    struct Case {
        const char* name;
        TerminalStreamEvent event;
        QString log;
        // Compared for begin events only; the other cases leave it empty.
        QString feedDetail;
    };
    // Non-zero exit codes, negative ones included, add an exit line, while zero and a missing code
    // add nothing. An empty folder is treated like none, both in the log and in the feed.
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
    engine.activateTerminalStreaming(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One scope serves all the cases, so log and feed are emptied each time to allow exact
        // comparison.
        engine.clearLog();
        engine.setLiveActivityFeed({});
        ToolExecutor::emitTerminalEvent(c.event);
        deliverQueuedEvents();
        EXPECT_EQ(engine.terminalLog(), c.log);
        if (c.event.kind == TerminalStreamEvent::Kind::BeginCommand) {
            ASSERT_EQ(engine.liveActivityFeed().size(), 1);
            EXPECT_EQ(engine.liveActivityFeed().first().title, QStringLiteral("$ make"));
            EXPECT_EQ(engine.liveActivityFeed().first().detail, c.feedDetail);
        }
    }
}

TEST_F(AgentEngineStreamTest, ChatTranscriptAndItsCopy)
{
    EXPECT_EQ(engine.exportChatTranscript(), QString());

    // Built in the system's own zone because the transcript prints local time; the expected text
    // then does not depend on where the test runs.
    const QDateTime local(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::systemTimeZone());
    engine.setMessages({messageOf(ChatMessageRole::user, QStringLiteral("  hi \n"), local)});
    EXPECT_EQ(engine.exportChatTranscript(), QStringLiteral("[2024-01-02 03:04:05] User: hi"));

    ChatMessage withFiles = messageOf(ChatMessageRole::streaming, QStringLiteral("see"), local.addSecs(1));
    withFiles.attachments = {ChatAttachment{}, ChatAttachment{}};
    withFiles.attachments[0].url = QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png"));
    withFiles.attachments[1].url = QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"));
    engine.setMessages({messageOf(ChatMessageRole::user, QStringLiteral("  hi \n"), local),
                        messageOf(ChatMessageRole::toolLog, QStringLiteral(" \n\t "), local),
                        withFiles,
                        messageOf(ChatMessageRole::workTrace, QStringLiteral("did 😀"), local)});
    const QString transcript = engine.exportChatTranscript();
    // Texts are trimmed, the blank tool log is dropped, and the streaming role is labelled
    // Assistant. Entries keep list order and are not sorted by time: the one stamped 03:04:06
    // comes before the last, stamped 03:04:05.
    EXPECT_EQ(transcript, QStringLiteral("[2024-01-02 03:04:05] User: hi\n\n"
                                         "[2024-01-02 03:04:06] Assistant: see\n"
                                         "  [attachments: /tmp/a b.png, /tmp/c.txt]\n\n"
                                         "[2024-01-02 03:04:05] Work: did 😀"));

    engine.copyChatToPasteboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), transcript);
    ASSERT_FALSE(engine.activities().isEmpty());
    EXPECT_EQ(engine.activities().first().icon, QStringLiteral("doc.on.doc"));
    EXPECT_EQ(engine.activities().first().title, QStringLiteral("Copied chat"));
    EXPECT_EQ(engine.activities().first().detail, QStringLiteral("4 messages")) << "blank messages count too";
}

TEST_F(AgentEngineStreamTest, LiveActivityTranscriptJoinsFeedTerminalAndStatus)
{
    EXPECT_EQ(engine.exportLiveActivityTranscript(), QString());

    engine.setCompactLiveStatus(QStringLiteral("Building"));
    // The status part carries its leading newline even when nothing precedes it, whereas the
    // terminal part below starts directly with its heading.
    EXPECT_EQ(engine.exportLiveActivityTranscript(), QStringLiteral("\nStatus: Building"));

    engine.setCompactLiveStatus(QString());
    engine.appendTerminalStream(QStringLiteral("out"));
    EXPECT_EQ(engine.exportLiveActivityTranscript(), QStringLiteral("--- terminal ---\nout"));

    engine.appendLiveFeed(LiveActivityFeedKind::tool, QStringLiteral("Read"), QStringLiteral("a.swift"));
    engine.appendLiveFeed(LiveActivityFeedKind::success, QStringLiteral("Done"), QString());
    engine.setCompactLiveStatus(QStringLiteral("Idle"));
    const QList<LiveActivityFeedEntry> feed = engine.liveActivityFeed();
    const QString transcript = engine.exportLiveActivityTranscript();
    // The expected text uses the entries' own log lines, so it matches whatever each line
    // contains. Feed, terminal and status are separated by a blank line.
    EXPECT_EQ(transcript, feed[0].logLine() + QLatin1Char('\n') + feed[1].logLine()
                              + QStringLiteral("\n\n--- terminal ---\nout\n\nStatus: Idle"));

    engine.copyLiveActivityToPasteboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), transcript);
    EXPECT_EQ(engine.activities().first().title, QStringLiteral("Copied activity"));
    // Counts feed entries, not lines of the copied text: that text has seven lines here, counting
    // the blank ones.
    EXPECT_EQ(engine.activities().first().detail, QStringLiteral("2 lines"));
}

TEST_F(AgentEngineStreamTest, ConnectionLineFromTheStatusText)
{
    // A text that begins with "OK" is replaced as a whole by the fixed sentence, so the "LAN x"
    // detail does not show.
    EXPECT_EQ(ConnectionLine::connectionLineFor(QStringLiteral("OK — LAN x")),
              QStringLiteral("● Connected — tools run on your Mac automatically"));
    // Characters, not UTF-16 units, are counted.
    const QString failure = emoji(50) + QStringLiteral("x").repeated(100);
    // The text is cut to 100 characters: 50 emoji and 50 of the 100 x's. If units were counted,
    // emoji of two units each would use up all 100 and no x would be left.
    EXPECT_EQ(ConnectionLine::connectionLineFor(failure),
              QStringLiteral("○ ") + emoji(50) + QStringLiteral("x").repeated(50));
    // The match is case-sensitive, so a lowercase "ok" is shown as a failure text.
    EXPECT_EQ(ConnectionLine::connectionLineFor(QStringLiteral("ok lowercase")), QStringLiteral("○ ok lowercase"));
}

// The registry's endpoints all point at `port` on this machine.
void streamTestPointOllamaAt(int port)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString(QLatin1String(AIClient::EndpointKeys::lanHost), QStringLiteral("127.0.0.1"));
    defaults.setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), port);
    defaults.setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), port);
    // Keeps the public base on this machine too, so no check leaves it.
    defaults.setString(QLatin1String(AIClient::EndpointKeys::publicChatBase), QStringLiteral("http://127.0.0.1:9"));
    // Comes after the writes, so that the endpoints are installed with the new values in place.
    AIClient::installPresetEndpoints();
}

TEST_F(AgentEngineStreamTest, PingServerSetsTheConnectionLineOnlyWithARegistry)
{
    // A marker text: without a registry, the ping must finish and leave it untouched.
    engine.setConnectionLine(QStringLiteral("before"));
    QCoro::waitFor(engine.pingServer());
    EXPECT_EQ(engine.connectionLine(), QStringLiteral("before"));

    FakeHttpServer ollama;
    ollama.setReply(QStringLiteral("GET"), QStringLiteral("/api/tags"),
                    FakeHttpServer::json(R"({"models":[{"name":"llama3:latest"}]})"));
    // The endpoints are set before the registry exists, so the check started by binding already
    // goes to the fake server.
    streamTestPointOllamaAt(ollama.port());
    ModelRegistry registry;
    engine.bindRegistry(&registry); // starts a check of its own
    QCoro::waitFor(engine.pingServer());
    EXPECT_EQ(engine.connectionLine(), QStringLiteral("● Connected — tools run on your Mac automatically"));
    EXPECT_FALSE(ollama.requests(QStringLiteral("GET"), QStringLiteral("/api/tags")).isEmpty());

    // A closed port: the registry answers with its local-only text, which still begins
    // with "OK".
    streamTestPointOllamaAt(9);
    // Cleared because the next result has the same wording as the previous one; otherwise the
    // comparison would pass even if this ping wrote nothing.
    engine.setConnectionLine(QString());
    QCoro::waitFor(engine.pingServer());
    EXPECT_EQ(engine.connectionLine(), QStringLiteral("● Connected — tools run on your Mac automatically"));
}

TEST_F(AgentEngineStreamTest, PingOutlivedByNeitherEngineNorRegistry)
{
    streamTestPointOllamaAt(9);
    // Every worker waits until both owners are gone, so the checks are surely still in
    // flight then (a refused port would otherwise answer before the reset).
    QSemaphore ownersGone;
    // One blocking task for each thread the pool may use, so a check queued afterwards cannot
    // start before the release.
    const int workers = WorkPool::pool()->maxThreadCount();
    // The tasks hold a reference to the local semaphore, so the pool must be drained before this
    // function returns.
    for (int i = 0; i < workers; ++i)
        WorkPool::run([&ownersGone] { ownersGone.acquire(); });
    auto registry = std::make_unique<ModelRegistry>();
    auto doomed = std::make_unique<AgentEngine>();
    doomed->bindRegistry(registry.get());
    // The registry is still alive here, so this covers an engine that goes first; the fixture's
    // engine, bound next, covers the registry going first.
    doomed.reset(); // the check in flight must not touch it
    engine.bindRegistry(registry.get());
    registry.reset(); // nor this one
    // One permit for each blocked task. Waiting for the pool then lets the held checks run to
    // their end, and the delivery after it hands over any result they posted to the main thread.
    ownersGone.release(workers);
    WorkPool::pool()->waitForDone();
    deliverQueuedEvents();
    // Still empty, so neither check wrote a result to the surviving engine.
    EXPECT_EQ(engine.connectionLine(), QString());
}

} // namespace
