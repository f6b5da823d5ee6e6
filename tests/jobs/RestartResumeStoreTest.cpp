/*
 * Follows a restart request from the saved file path, through the scripted question, to the stored
 * session, the relaunch and its pickup by the next instance. The store under test is a single
 * shared object, and what it keeps lives in the defaults file, so one test can look at a session
 * through the store, through the raw file or through a second UserDefaults on the same path. Time
 * comes from a test clock that moves only when a test advances it, while the relaunch is awaited
 * by running the event loop. The answer to the dialog has to be scripted before the request that
 * asks for it.
 */
#include "services/jobs/RestartResumeStore.h"

#include "platform/ProcessRunner.h"
#include "platform/UserDefaults.h"
#include "support/EventLoopWait.h"
#include "support/FakeApplicationShell.h"
#include "support/ScopedService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

namespace {

// The program's own source tree lives in the test's home for the duration of a test.
class RestartResumeStoreTest : public TestHomeFixture {
protected:
    RestartResumeStoreTest()
    {
        // The base fixture is complete before this body runs, so testHome can already hand out
        // paths. The tests reach the store through shared() only after this, with the source root
        // in place.
        source = testHome.path(QStringLiteral("DuziveSource"));
        QDir().mkpath(source + QStringLiteral("/Sources"));
        qputenv("DUZIVE_SOURCE_ROOT", source.toUtf8());
    }
    ~RestartResumeStoreTest() override
    {
        // The environment belongs to the whole process, so a value left behind would point later
        // tests at this test's directory.
        qunsetenv("DUZIVE_SOURCE_ROOT");
    }

    TestClock::Scope clockScope;
    ScriptedDialogs::Scope dialogs;
    QString source;
    std::shared_ptr<FakeApplicationShell> shell = std::make_shared<FakeApplicationShell>();
    // Members are initialised in declaration order, so shell has to stay above the scope that
    // takes it. On destruction the scope goes first, while shell is still held here.
    ScopedService<ApplicationShell> shellScope{shell};
};

TEST_F(RestartResumeStoreTest, OnlyASourceFileAsksAndOnlyRestartNowStoresAndRelaunches)
{
    RestartResumeStore& store = RestartResumeStore::shared();
    // The first text is empty, so the stored prompt has to come from the second one. The third
    // becomes the task title.
    const RestartResumeStore::AgentState agent{QString(), QStringLiteral("fix the sidebar"), QStringLiteral("Fixing")};

    // The path lies in the test's home but outside the source root, so no question may appear. No
    // answer has been scripted at this point.
    store.requestRestartIfNeeded(testHome.path(QStringLiteral("Elsewhere/App.swift")), "Saved App.swift", agent, {});
    EXPECT_TRUE(dialogs->asked().isEmpty());

    dialogs->answerQuestion(false);
    store.requestRestartIfNeeded(source + QStringLiteral("/Sources/A.swift"), "Saved A.swift", agent, {});
    ASSERT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
    EXPECT_EQ(dialogs->asked().first().title, QStringLiteral("Restart DUZIVE?"));
    EXPECT_EQ(dialogs->asked().first().buttons, (QStringList{"Restart Now", "Later"}));
    // Later must leave no trace: neither a stored session that a future launch would pick up, nor
    // a relaunch.
    EXPECT_FALSE(store.consumePending());
    EXPECT_EQ(shell->relaunches, 0);

    dialogs->answerQuestion(true);
    store.requestRestartIfNeeded(source + QStringLiteral("/Sources/A.swift"), "Saved A.swift", agent, {});
    // The relaunch may come after the request has returned, so the event loop runs until the shell
    // has counted it.
    ASSERT_TRUE(processEventsUntil([&] { return shell->relaunches == 1; }));
    const auto pending = store.consumePending();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->chatPrompt, QStringLiteral("fix the sidebar")); // the empty queue falls back
    EXPECT_EQ(pending->taskTitle, QStringLiteral("Fixing"));
    EXPECT_EQ(pending->reason, QStringLiteral("Saved A.swift"));
    // Equality is exact because the test clock has not been advanced since the request.
    EXPECT_EQ(pending->savedAt, clockScope.clock().now());
    EXPECT_FALSE(store.consumePending()); // consumed once
}

TEST_F(RestartResumeStoreTest, PendingSessionLeavesOutAbsentTextsAndNeedsReasonAndDate)
{
    const RestartResumeStore::PendingSession bare{std::nullopt, std::nullopt, std::nullopt,
                                                  clockScope.clock().now(), QStringLiteral("why")};
    // An absent text leaves out its key altogether instead of writing an empty value.
    EXPECT_FALSE(bare.encode().contains("projectPath"));
    EXPECT_EQ(RestartResumeStore::PendingSession::decode(bare.encode()), bare);
    // The two optional-free inputs each lack one required key: this one has no savedAt, the next
    // no reason. Either gap makes decoding give nothing, not a session with a made-up value.
    EXPECT_FALSE(RestartResumeStore::PendingSession::decode(R"({"reason":"why"})"));
    EXPECT_FALSE(RestartResumeStore::PendingSession::decode(R"({"savedAt":1.5})"));
}

// Reads what the defaults file holds at the moment of the relaunch: what the new
// instance will read as it starts.
class FileReadingShell final : public ApplicationShell {
public:
    explicit FileReadingShell(QString file) : m_file(std::move(file)) {}
    QByteArray fileAtRelaunch;
    int relaunches = 0;

    void quitAfterUpdate() override {}
    void relaunch() override
    {
        ++relaunches;
        // Opens the file itself and not the UserDefaults object, so a value still held only in
        // memory would not show. If the file can't be opened, fileAtRelaunch stays empty and the
        // test's check for the key fails.
        QFile file(m_file);
        if (file.open(QIODevice::ReadOnly))
            fileAtRelaunch = file.readAll();
    }
    void raiseWindows() override {}

private:
    QString m_file;
};

TEST_F(RestartResumeStoreTest, TheSessionIsOnDiskBeforeTheRelaunchAndKeepsNoSecret)
{
    auto reading = std::make_shared<FileReadingShell>(UserDefaults::standard().filePath());
    // Takes the place of the fixture's shell for this test, so the relaunch reaches the object
    // that takes the snapshot.
    ScopedService<ApplicationShell> readingScope{reading};
    // This time the first text is filled and the second empty, so the prompt comes from the first.
    // Key-like text sits in both prompt and title because both are stored.
    const RestartResumeStore::AgentState agent{QStringLiteral("use key sk-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 to deploy"),
                                               QString(), QStringLiteral("Deploy sk-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")};
    dialogs->answerQuestion(true);
    RestartResumeStore::shared().requestRestartIfNeeded(source + QStringLiteral("/Sources/A.swift"), "Saved A.swift",
                                                        agent, {});
    ASSERT_TRUE(processEventsUntil([&] { return reading->relaunches == 1; }));
    EXPECT_TRUE(reading->fileAtRelaunch.contains("duzive.pendingRestartSession"));
    // Looking for just the beginning of the key also catches one that was merely shortened.
    EXPECT_FALSE(reading->fileAtRelaunch.contains("sk-ABCDEF"));
    const auto pending = RestartResumeStore::shared().consumePending();
    ASSERT_TRUE(pending);
    // Only the key may go: the words before it must survive, or the resumed prompt would lose its
    // meaning.
    EXPECT_TRUE(pending->chatPrompt->startsWith(QStringLiteral("use key ")));
    EXPECT_FALSE(pending->chatPrompt->contains(QStringLiteral("sk-ABCDEF")));
    EXPECT_FALSE(pending->taskTitle->contains(QStringLiteral("sk-ABCDEF")));
}

TEST_F(RestartResumeStoreTest, ARelaunchedInstanceConsumesOnlyAfterThePreviousOneExitedAndWroteLast)
{
    // The previous instance: a real process that outlives the new one's start.
    ProcessRunner::Options options;
    // Thirty seconds is far longer than the test needs, yet the process still ends by itself if an
    // assertion leaves the test early.
    options.executable = QStringLiteral("/bin/sleep");
    options.arguments = {QStringLiteral("30")};
    const ProcessRunner::Detached previous = ProcessRunner::startDetached(options);
    ASSERT_GT(previous.pid, 0);
    qputenv(RestartResumeStore::relaunchedFromVariable(), QByteArray::number(previous.pid));

    QObject context;
    int applied = 0;
    RestartResumeStore::shared().afterPreviousInstance(&context, [&] { ++applied; });
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(RestartResumeStore::relaunchedFromVariable()))
        << "children of this instance are no relaunch";
    // Test time passes while the process is alive. The count staying at 0 shows that the callback
    // waits for the exit and not for a fixed delay.
    clockScope.clock().advance(std::chrono::milliseconds(300));
    EXPECT_EQ(applied, 0) << "the previous instance still runs";

    // Its last write lands as it ends; the new instance reads it back before applying.
    const RestartResumeStore::PendingSession session{std::nullopt, QStringLiteral("add a score"), std::nullopt,
                                                     clockScope.clock().now(), QStringLiteral("Saved A.swift")};
    {
        // A second object on the same file plays the other process. The shared defaults object is
        // never handed this value, so the session can be found below only if the file is read
        // again. The flush puts it on disk before the process is ended.
        UserDefaults previousDefaults(UserDefaults::standard().filePath());
        previousDefaults.setData(QStringLiteral("duzive.pendingRestartSession"), session.encode());
        ASSERT_TRUE(previousDefaults.flush());
    }
    ASSERT_TRUE(ProcessRunner::terminateDetached(previous.pid));
    // The exit is confirmed before the clock moves, so the wait can't look once more at a process
    // that is still ending.
    ASSERT_TRUE(ProcessRunner::waitForDetached(previous.pid, std::chrono::seconds(10)));
    clockScope.clock().advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(processEventsUntil([&] { return applied == 1; }));
    EXPECT_EQ(RestartResumeStore::shared().consumePending(), session);

    // An ordinary launch applies at once.
    RestartResumeStore::shared().afterPreviousInstance(&context, [&] { ++applied; });
    // The first call emptied the variable, so this one has no process to wait for and runs the
    // callback before it returns, without the event loop.
    EXPECT_EQ(applied, 2);
}

TEST_F(RestartResumeStoreTest, AnUndecodableSessionStaysStored)
{
    UserDefaults::standard().setData(QStringLiteral("duzive.pendingRestartSession"), QByteArray("{not json"));
    EXPECT_FALSE(RestartResumeStore::shared().consumePending());
    // Unlike a successful consume, which removes the session, a failed decode leaves the bytes
    // where they are.
    EXPECT_TRUE(UserDefaults::standard().contains(QStringLiteral("duzive.pendingRestartSession")));
}

} // namespace
