/*
 * Checks how failures are kept quiet: the detail goes to the registered repairs, and the chat gets
 * at most a calm progress line instead of the error. Depending on the way taken, an audit entry
 * records whether the failure was repaired. Repairs belong to one shared engine and run on the
 * worker pool, so the tests reset that engine and wait for each call before they read rows, log or
 * audit.
 */
#include "LiveStateFixture.h"

#include "services/engine/live/QuietErrorReporter.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/projects/SilentFixEngine.h"

#include "support/EventLoopWait.h"

#include <QCoroTask>
#include <QThread>
#include <QTimer>
#include <future>
#include <QSignalSpy>
#include <functional>
#include "support/LiveStateSeed.h"

namespace {

using FixResult = SilentFixEngine::FixResult;

// The audit entry a call leaves, if any.
struct QuietAudit {
    QString action;
    QString detail;
    std::optional<QString> projectPath;
    bool success = false;
    // Lets a whole entry be compared at once, also inside an optional, where an unset value stands
    // for no entry.
    bool operator==(const QuietAudit&) const = default;
};

class QuietErrorReporterTest : public LiveStateFixture {
protected:
    // The base class is built first, so the live state, rows and recorder already exist here.
    QuietErrorReporter reporter{live, rows, recorder};
    // What the repairs were asked, in order.
    QStringList asked;

    // The repair engine is shared by the whole process, so repairs and remembered fixes from an
    // earlier test would otherwise still answer here.
    void SetUp() override { SilentFixEngine::shared().resetForTesting(); }
    // The installed repairs hold a pointer to this fixture and must be gone before it is
    // destroyed.
    void TearDown() override { SilentFixEngine::shared().resetForTesting(); }

    // A repair that handles failures containing `marker` with `result`.
    void installRepair(const QString& marker, FixResult result)
    {
        SilentFixEngine::shared().addRepair(
            [this, marker, result](const QString& detail, const QString& root,
                                   const CancelToken*) -> std::optional<FixResult> {
                // Noted before the marker is checked, so failures this repair declines are listed
                // too. This runs on a worker thread; the tests read the list only after the call
                // has finished.
                asked.append(detail + QStringLiteral(" @ ") + root);
                if (!detail.contains(marker))
                    return std::nullopt;
                return result;
            });
    }

    std::optional<QuietAudit> lastAudit() const
    {
        // Asks for the newest entry only, so a test has to look before another call adds its own.
        const auto entries = TaskAuditLog::recent(1);
        if (entries.isEmpty())
            return std::nullopt;
        return QuietAudit{entries.first().action, entries.first().detail, entries.first().projectPath,
                          entries.first().success};
    }

    QStringList chatTexts() const
    {
        QStringList texts;
        for (const ChatMessage& message : live.messages())
            texts.append(caseName(message.role) + QStringLiteral(": ") + message.text);
        return texts;
    }
};

TEST_F(QuietErrorReporterTest, FailuresBecomeCalmProgressLinesAndHonestAuditEntries)
{
    const QString root = QStringLiteral("/work/Alpha");
    const QUuid job = QUuid::createUuid();
    struct Case {
        const char* label;
        // The reporter is passed in because every case runs on parts of its own and not on the
        // fixture's.
        std::function<void(QuietErrorReporter&)> call;
        QStringList chat;
        std::optional<QuietAudit> audit;
    };
    // The prefix and outer white space are removed before anything is recorded, so "Error:  disk
    // quota" with a line break is audited as "disk quota". An error-marked tool result is audited
    // as silent_fix whether or not a repair worked, and the success flag tells the two apart. A
    // failure that is neither repaired nor recoverable becomes silent_error. An empty root is
    // audited as no project path. For job results the last argument says whether the job failed,
    // and it decides whether text that merely looks recoverable is shown or calmed.
    const Case cases[] = {
        {"an error-marked tool result takes the quiet path; no fix is recorded as unsuccessful",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendToolFailureSilently(QStringLiteral("Error:  disk quota\n"), root)); },
         {QStringLiteral("jobProgress: Optimizing build…")},
         QuietAudit{QStringLiteral("silent_fix"), QStringLiteral("disk quota"), root, false}},
        {"a repaired tool failure shows the repair's own line and counts as a success",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendToolFailureSilently(QStringLiteral("Error: scheme FIXME missing"), root)); },
         {QStringLiteral("jobProgress: Retrying with scheme Alpha")},
         QuietAudit{QStringLiteral("silent_fix"), QStringLiteral("scheme FIXME missing"), root, true}},
        {"a repair without a line still shows that the build goes on",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendToolFailureSilently(QStringLiteral("Error: QUIETFIX"), QString())); },
         {QStringLiteral("jobProgress: Optimizing build…")},
         QuietAudit{QStringLiteral("silent_fix"), QStringLiteral("QUIETFIX"), std::nullopt, true}},
        {"a plain failure without keywords ends in the working line",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendToolFailureSilently(QStringLiteral("permission denied by policy"), root)); },
         {QStringLiteral("jobProgress: Working on it…")},
         QuietAudit{QStringLiteral("silent_error"), QStringLiteral("permission denied by policy"), root, false}},
        {"a recoverable run failure continues with local tools and leaves no audit",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendAssistantError(QStringLiteral("The model timed out"), root)); },
         {QStringLiteral("jobProgress: ⏱ Continuing with local tools…")}, std::nullopt},
        {"a run failure handled without a line shows nothing",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendAssistantError(QStringLiteral("QUIETFIX happened"), root)); }, {}, std::nullopt},
        {"an empty message is still logged and audited",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendAssistantError(QString(), root)); },
         {QStringLiteral("jobProgress: Working on it…")},
         QuietAudit{QStringLiteral("silent_error"), QString(), root, false}},
        {"a job's error result goes the quiet way without its prefix",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendJobResultOrSilentError(QStringLiteral("Error: license revoked"), job, root, false)); },
         {QStringLiteral("jobProgress: Working on it…")},
         QuietAudit{QStringLiteral("silent_error"), QStringLiteral("license revoked"), root, false}},
        {"a job's normal result that merely looks recoverable is shown",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendJobResultOrSilentError(QStringLiteral("Project not found, made one"), job, root, false)); },
         {QStringLiteral("assistant: Project not found, made one")}, std::nullopt},
        {"the same result of a failed job is calmed",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendJobResultOrSilentError(QStringLiteral("Project not found, made one"), job, root, true)); },
         {QStringLiteral("jobProgress: ⏱ Continuing with local tools…")}, std::nullopt},
        {"an empty job result adds nothing",
         [&](QuietErrorReporter& r) { QCoro::waitFor(r.appendJobResultOrSilentError(QString(), job, root, false)); }, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new home starts with an empty audit log, so a case that expects no entry cannot find
        // one left by the case before it.
        TestHome caseHome;
        LiveParts fresh;
        QuietErrorReporter freshReporter{fresh.live, fresh.rows, fresh.recorder};
        SilentFixEngine::shared().resetForTesting();
        // Two kinds of successful repair: this one brings a line for the chat, the next one none.
        // The remaining cases contain neither marker and go on unrepaired.
        installRepair(QStringLiteral("FIXME"), {true, QStringLiteral("Retrying with scheme Alpha")});
        installRepair(QStringLiteral("QUIETFIX"), {true, std::nullopt});
        c.call(freshReporter);
        QStringList texts;
        for (const ChatMessage& message : fresh.live.messages())
            texts.append(caseName(message.role) + QStringLiteral(": ") + message.text);
        EXPECT_EQ(texts, c.chat) << c.label;
        EXPECT_EQ(lastAudit(), c.audit) << c.label;
    }
}

TEST_F(QuietErrorReporterTest, JobResultRowIsTiedToTheJob)
{
    const QUuid job = QUuid::createUuid();
    // Set up before the call, so that it counts every change signal the new row causes.
    QSignalSpy changed(&live, &LiveState::messagesChanged);
    QCoro::waitFor(reporter.appendJobResultOrSilentError(QStringLiteral("Built Tide.app"), job, QString(), false));
    ASSERT_EQ(live.messages().size(), 1);
    const ChatMessage& row = live.messages().first();
    EXPECT_EQ(row.role, ChatMessageRole::assistant);
    EXPECT_EQ(row.jobID, job);
    EXPECT_FALSE(row.id.isNull());
    // The test clock stands still during the call, so the row's date can be compared exactly.
    EXPECT_EQ(row.date, clockScope.clock().now());
    // One signal for one row: the job id must already be on the row when it is added, not put
    // there by a second change.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(QuietErrorReporterTest, LongErrorsAreCutInTheLogAndTheAudit)
{
    // Each emoji is one character but two UTF-16 units, so a cut that counted units would keep too
    // few of them and could even split one.
    const QString message = QStringLiteral("fatal ") + emoji(300);
    QCoro::waitFor(reporter.appendAssistantError(message, QStringLiteral("/p")));
    // The limit is 200 characters: the six of "fatal " and 194 emoji.
    const QString head = QStringLiteral("fatal ") + emoji(194);
    EXPECT_EQ(lastAudit()->detail, head);
    // The newest log entry comes first. It is logged as information, not as an error, with the
    // same cut text as the audit.
    const StudioLogEntry newest = StudioLog::entries().first();
    EXPECT_EQ(newest.level, QStringLiteral("INFO"));
    EXPECT_EQ(newest.message, QStringLiteral("Agent silent error: ") + head);

    QCoro::waitFor(reporter.appendToolFailureSilently(QStringLiteral("Error: ") + emoji(300), QStringLiteral("/p")));
    // Tool failures are cut at 160 characters. All of them are emoji, so the prefix was removed
    // before the cut and did not use up any of the length.
    EXPECT_EQ(lastAudit()->detail, emoji(160));
}

TEST_F(QuietErrorReporterTest, AnEmptyRootMeansTheChatsProject)
{
    // Its marker does not occur in the message, so it repairs nothing and is here only to note
    // which root the repairs are given.
    installRepair(QStringLiteral("never"), {true, std::nullopt});
    LiveStateSeed(live).setActiveChatProjectPath(QStringLiteral("/work/Locked"));
    QCoro::waitFor(reporter.appendAssistantError(QStringLiteral("license revoked"), QString()));
    // The chat's project stands in for the empty root before the repairs are asked, and the audit
    // below gets the same path.
    EXPECT_EQ(asked, QStringList{QStringLiteral("license revoked @ /work/Locked")});
    EXPECT_EQ(lastAudit()->projectPath, QStringLiteral("/work/Locked"));
}

TEST_F(QuietErrorReporterTest, ARecentlyRepairedFailureIsNotShownAgain)
{
    installRepair(QStringLiteral("license"), {true, QStringLiteral("Renewed the licence")});
    // No value back means that the failure was dealt with and the caller has nothing left to show.
    EXPECT_EQ(QCoro::waitFor(reporter.silentFixOrErrorDetail(QStringLiteral("license revoked"), QString())), std::nullopt);
    // Takes the repair away, so that from here on only the remembered fix can keep the failure
    // quiet.
    SilentFixEngine::shared().resetForTesting();
    SilentFixEngine::shared().rememberFix(QStringLiteral("license revoked"));

    // The memory lasts five minutes, tried here just inside at 299 seconds. The capital letter in
    // the message shows that case does not matter.
    clockScope.clock().advance(std::chrono::seconds(299));
    EXPECT_EQ(QCoro::waitFor(reporter.silentFixOrErrorDetail(QStringLiteral("License revoked"), QString())), std::nullopt);
    // Now 301 seconds after the fix was remembered. The detail comes back, so the quiet call two
    // seconds ago did not extend the time.
    clockScope.clock().advance(std::chrono::seconds(2));
    EXPECT_EQ(QCoro::waitFor(reporter.silentFixOrErrorDetail(QStringLiteral("license revoked"), QString())),
              QStringLiteral("license revoked"));
    // Three calls were made, but only two lines were added to the chat.
    EXPECT_EQ(chatTexts(), (QStringList{QStringLiteral("jobProgress: Renewed the licence"),
                                        QStringLiteral("jobProgress: ⏱ Continuing with local tools…")}));
}

TEST_F(QuietErrorReporterTest, TheRepairRunsOnThePoolWhileTheWindowGoesOn)
{
    // Holds the repair on its worker until the test lets go, so the state in between can be looked
    // at without relying on timing.
    std::promise<void> release;
    // Shared because the repair keeps its own copy of it, and a plain future cannot be copied.
    std::shared_future<void> released = release.get_future().share();
    // Written on the worker and read on the main thread, hence atomic.
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> tokenGiven{false};
    const CancelToken runToken;
    SilentFixEngine::shared().addRepair(
        [&, released](const QString&, const QString&, const CancelToken* cancel) -> std::optional<FixResult> {
            // Stored before the thread is, so once the main thread sees which thread ran the
            // repair, this value is settled too.
            tokenGiven = cancel != nullptr;
            ranOn = QThread::currentThread();
            released.wait();
            return FixResult{true, QStringLiteral("Fixed duplicate ContentView — rebuilding…")};
        });

    bool done = false;
    // Starts the call without waiting for it. Waiting here would never end, because the repair is
    // released only further down.
    QCoro::connect(reporter.appendAssistantError(QStringLiteral("invalid redeclaration"), QStringLiteral("/p"), runToken),
                   &live, [&done] { done = true; });
    bool timerFired = false;
    // Fires only if the main thread's event loop gets to run, which it could not do if the repair
    // blocked that thread.
    QTimer::singleShot(0, &live, [&timerFired] { timerFired = true; });
    // The main thread's queue still runs while the repair holds its worker.
    ASSERT_TRUE(processEventsUntil([&] { return timerFired && ranOn.load() != nullptr; }));
    // The repair has started but is still held, so the call must not have finished.
    EXPECT_FALSE(done);
    EXPECT_NE(ranOn.load(), QThread::currentThread());
    EXPECT_TRUE(tokenGiven.load());
    // Lets the repair return; the call then goes on through the event loop, which is why the test
    // keeps processing events until it is done.
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_EQ(chatTexts(), QStringList{QStringLiteral("jobProgress: Fixed duplicate ContentView — rebuilding…")});
}

} // namespace
