#include "engine/EngineFixture.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/RunStatusLine.h"
#include "support/RunPartsSeed.h"
#include "support/TestClock.h"

#include <functional>

namespace {

using namespace std::chrono_literals;
using RunStatusLineTest = EngineFixture;

TEST_F(RunStatusLineTest, StatusLineFollowsRunAndJobs)
{
    const auto job = [](JobStatus status, bool background) {
        AgentJob j;
        j.id = QUuid::createUuid();
        j.status = status;
        j.isBackground = background;
        return j;
    };
    struct Case {
        const char* name;
        bool busy;
        bool running;
        QList<AgentJob> jobs;
        const char* status;
    };
    const Case cases[] = {
        {"idle", false, false, {}, "Done — press ↩ to send next task"},
        {"still running keeps the line", false, true, {}, "unchanged"},
        {"queued only", false, false, {job(JobStatus::queued, false), job(JobStatus::queued, true)},
         "2 job(s) queued"},
        {"background", false, false, {job(JobStatus::running, true), job(JobStatus::queued, false)},
         "1 background job(s) running — ↩ to send more"},
        {"busy", true, true, {job(JobStatus::queued, false)}, "Working… (queue next task with ↩ in multitask mode)"},
        {"busy with background", true, true, {job(JobStatus::running, true), job(JobStatus::running, true)},
         "Working + 2 background job(s) — new tasks OK in multitask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentEngine fresh;
        fresh.runStatusLine().post(StatusSource::run, QStringLiteral("unchanged"));
        if (c.busy)
            RunPartsSeed(fresh.runs()).foreground().markBusy(RunPartsSeed(fresh.runs()).foreground().token(), RunPartsSeed(fresh.runs()).foreground().startedAt());
        else
            RunPartsSeed(fresh.runs()).foreground().leaveBusy();
        fresh.runStatusLine().setRunning(c.running);
        RunPartsSeed(fresh.runs()).background().setJobs(c.jobs);
        fresh.runStatusLine().update();
        EXPECT_EQ(fresh.live().statusLine(), QString::fromUtf8(c.status));
    }
}

// One status line over a state the case sets by hand, on a clock the case drives.
struct Line {
    TestClock::Scope clock;
    LiveState live;
    bool busy = false;
    qint64 background = 0;
    RunStatusLine line{live, {[this] { return busy; }, [this] { return background; }}};

    QString shown() const { return live.statusLine(); }
};

StatusNotice notice(StatusSource source, const char* text, StatusPriority priority = StatusPriority::normal,
                    StatusNotice::End end = StatusNotice::End::stateChange, std::chrono::milliseconds lasts = 0ms)
{
    return {source, QString::fromUtf8(text), priority, end, lasts};
}

// What the line says after a sequence of posts, clears, state changes and time: the
// notice of highest priority, the latest among equals, over what the state last said.
TEST(RunStatusLineNotices, LineIsTheStateUnderTheNotices)
{
    using End = StatusNotice::End;
    using P = StatusPriority;
    using S = StatusSource;
    const QString done = RunStatusLine::doneLine();
    struct Case {
        const char* name;
        std::function<void(Line&)> steps;
        QString shown;
    };
    const Case cases[] = {
        {"nothing said yet: the line the engine starts with", [](Line& l) { l.line.clear(S::chat); },
         QStringLiteral("Agent ready — press ↩ to send")},
        {"a notice is shown as posted", [](Line& l) { l.line.post(S::chat, QStringLiteral("Chat cleared")); },
         QStringLiteral("Chat cleared")},
        {"the state speaking ends a notice that lasts until it does",
         [](Line& l) {
             l.line.post(S::run, QStringLiteral("Stopped — press ↩ to send"));
             l.line.update();
         },
         done},
        {"the state's working line",
         [](Line& l) {
             l.busy = true;
             l.background = 2;
             l.line.update();
         },
         QStringLiteral("Working + 2 background job(s) — new tasks OK in multitask")},
        {"a running engine with nothing under way has nothing to say: the notice stays",
         [](Line& l) {
             l.line.setRunning(true);
             l.line.post(S::progress, QStringLiteral("40% — Building"));
             l.line.update();
         },
         QStringLiteral("40% — Building")},
        {"...and once it has nothing to say, its last word stays under a cleared notice",
         [](Line& l) {
             l.busy = true;
             l.line.update();
             l.busy = false;
             l.line.setRunning(true);
             l.line.post(S::progress, QStringLiteral("40% — Building"));
             l.line.update();
             l.line.clear(S::progress);
         },
         QStringLiteral("Working… (queue next task with ↩ in multitask mode)")},
        {"a later notice from another source is shown over an earlier one",
         [](Line& l) {
             l.line.post(S::queue, QStringLiteral("1 queued — ↩ to send after current job"));
             l.line.post(S::progress, QStringLiteral("45% — Thinking"));
         },
         QStringLiteral("45% — Thinking")},
        {"clearing the later one shows the earlier again",
         [](Line& l) {
             l.line.post(S::queue, QStringLiteral("1 queued — ↩ to send after current job"));
             l.line.post(S::progress, QStringLiteral("45% — Thinking"));
             l.line.clear(S::progress);
         },
         QStringLiteral("1 queued — ↩ to send after current job")},
        {"a source's next notice replaces its last: clearing it leaves no older word of its own",
         [](Line& l) {
             l.line.post(S::chat, QStringLiteral("Chat: Alpha"));
             l.line.post(S::chat, QStringLiteral("Chat: Beta"));
             l.line.clear(S::chat);
         },
         QStringLiteral("Agent ready — press ↩ to send")},
        {"clearing a source with nothing up changes nothing",
         [](Line& l) {
             l.line.post(S::chat, QStringLiteral("Chat: Alpha"));
             l.line.clear(S::todos);
         },
         QStringLiteral("Chat: Alpha")},
        {"a higher priority stays over a later notice",
         [](Line& l) {
             l.line.post(notice(S::startup, "Resumed — press ↩ to continue or edit prompt", P::high));
             l.line.post(S::progress, QStringLiteral("45% — Thinking"));
         },
         QStringLiteral("Resumed — press ↩ to continue or edit prompt")},
        {"a lower priority gives way to an earlier notice",
         [](Line& l) {
             l.line.post(S::todos, QStringLiteral("Task cancelled"));
             l.line.post(notice(S::progress, "45% — Thinking", P::low));
         },
         QStringLiteral("Task cancelled")},
        {"a notice that lasts until replaced outlives the state speaking",
         [](Line& l) {
             l.line.post(notice(S::chat, "Chat: Alpha", P::normal, End::replaced));
             l.line.update();
         },
         QStringLiteral("Chat: Alpha")},
        {"a word that lasts until the user acts outlives the state and the words of work winding down",
         [](Line& l) {
             l.line.post(notice(S::stop, "Stopped — press ↩ to send", P::high, End::userAction));
             l.line.update();
             l.line.post(S::backgroundJobs, QStringLiteral("✅ Job done: Worker 1/6"));
             l.line.post(S::progress, QStringLiteral("✓ 100% — Complete"));
             l.line.post(S::run, RunStatusLine::doneLine());
             l.line.update();
         },
         QStringLiteral("Stopped — press ↩ to send")},
        {"...and gives way to the answer to what the user did next",
         [](Line& l) {
             l.line.post(notice(S::stop, "Stopped — press ↩ to send", P::high, End::userAction));
             l.line.post(S::chat, QStringLiteral("Resumed: notes"));
             l.line.update();
         },
         done},
        {"...or to its source clearing it, as the next request does",
         [](Line& l) {
             l.line.post(S::progress, QStringLiteral("✓ 100% — Complete"));
             l.line.post(notice(S::stop, "Stopped — press ↩ to send", P::high, End::userAction));
             l.line.clear(S::stop);
         },
         QStringLiteral("✓ 100% — Complete")},
        {"a timed notice shows until its time is up",
         [](Line& l) {
             l.line.update();
             l.line.post(notice(S::composer, "Listening…", P::normal, End::deadline, 3s));
             l.clock.clock().advance(2999ms);
         },
         QStringLiteral("Listening…")},
        {"then the line under it is back",
         [](Line& l) {
             l.line.update();
             l.line.post(S::chat, QStringLiteral("Chat cleared"));
             l.line.post(notice(S::composer, "Listening…", P::normal, End::deadline, 3s));
             l.clock.clock().advance(3s);
         },
         QStringLiteral("Chat cleared")},
        {"a timed notice outlives the state speaking",
         [](Line& l) {
             l.line.post(notice(S::composer, "Listening…", P::normal, End::deadline, 3s));
             l.line.update();
         },
         QStringLiteral("Listening…")},
        {"its source posting again ends the old notice's time with it",
         [](Line& l) {
             l.line.post(notice(S::composer, "Listening…", P::normal, End::deadline, 3s));
             l.clock.clock().advance(2s);
             l.line.post(notice(S::composer, "Heard: hello", P::normal, End::deadline, 3s));
             l.clock.clock().advance(2s);
         },
         QStringLiteral("Heard: hello")},
        {"two timed notices end in turn, the sooner first",
         [](Line& l) {
             l.line.update();
             l.line.post(notice(S::composer, "Listening…", P::normal, End::deadline, 5s));
             l.line.post(notice(S::startup, "Resumed", P::normal, End::deadline, 1s));
             l.clock.clock().advance(1s);
         },
         QStringLiteral("Listening…")},
        {"...and the later one after it",
         [](Line& l) {
             l.line.update();
             l.line.post(notice(S::composer, "Listening…", P::normal, End::deadline, 5s));
             l.line.post(notice(S::startup, "Resumed", P::normal, End::deadline, 1s));
             l.clock.clock().advance(1s);
             l.clock.clock().advance(4s);
         },
         done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        c.steps(line);
        EXPECT_EQ(line.shown(), c.shown);
    }
}

// Every post rewrites the line, as every write did before the line was derived: a view
// that follows the line sees a repeated word said again.
TEST(RunStatusLineNotices, EveryPostTellsTheViews)
{
    Line l;
    int changes = 0;
    QObject::connect(&l.live, &LiveState::statusLineChanged, [&changes] { ++changes; });
    l.line.post(StatusSource::run, QStringLiteral("Stopped — press ↩ to send"));
    l.line.post(StatusSource::run, QStringLiteral("Stopped — press ↩ to send"));
    EXPECT_EQ(changes, 2);
    l.line.setRunning(true);
    l.line.update(); // nothing to say
    EXPECT_EQ(changes, 2);
}

} // namespace

namespace {

// Each line carries the kind its poster gave it, the state's lines theirs, and the kind
// of the line shown is the one published with it.
TEST(RunStatusLineNotices, TheKindShownIsThePostersKind)
{
    Line l;
    l.line.update();
    EXPECT_EQ(l.live.statusKind(), StatusKind::done);
    l.busy = true;
    l.line.update();
    EXPECT_EQ(l.live.statusKind(), StatusKind::progress);

    // A failure said in plain words, and words that say "failed" of something under way.
    l.line.post(StatusSource::request, QStringLiteral("Project not found"), StatusKind::failed);
    EXPECT_EQ(l.live.statusKind(), StatusKind::failed);
    l.line.post(StatusSource::progress, QStringLiteral("40% — Testing · 2 failed, retrying"), StatusKind::progress);
    EXPECT_EQ(l.live.statusKind(), StatusKind::progress);
    StatusNotice stop = notice(StatusSource::stop, "Stopped — press ↩ to send", StatusPriority::high,
                               StatusNotice::End::userAction);
    stop.kind = StatusKind::stopped;
    l.line.post(stop);
    l.line.post(StatusSource::progress, QStringLiteral("✓ 100% — Complete"), StatusKind::done);
    EXPECT_EQ(l.shown(), "Stopped — press ↩ to send");
    EXPECT_EQ(l.live.statusKind(), StatusKind::stopped);
    l.line.clear(StatusSource::stop);
    EXPECT_EQ(l.live.statusKind(), StatusKind::done);
}

} // namespace

// The progress bar's end says how the work ended by kind, its words aside.
TEST_F(RunStatusLineTest, ProgressPostsTheKindOfItsPhase)
{
    const struct {
        double fraction;
        const char* phase;
        const char* detail;
        StatusKind kind;
    } cases[] = {
        {0.4, "Testing", "2 failed, retrying", StatusKind::progress},
        {1.0, "Complete", "Cloud sync failed", StatusKind::done},
        {1.0, "Incomplete", "Check chat for details", StatusKind::failed},
        {1.0, "Failed", "No runnable project", StatusKind::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        engine.progress().apply(c.fraction, QString::fromUtf8(c.phase), QString::fromUtf8(c.detail), std::nullopt);
        EXPECT_EQ(engine.live().statusKind(), c.kind) << engine.live().statusLine().toStdString();
    }
}
