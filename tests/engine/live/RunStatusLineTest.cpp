#include "engine/EngineFixture.h"

namespace {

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
        fresh.runStatusLine().show(QStringLiteral("unchanged"));
        if (c.busy)
            fresh.runs().foreground().markBusy(fresh.runs().foreground().token(), fresh.runs().foreground().startedAt());
        else
            fresh.runs().foreground().leaveBusy();
        fresh.runStatusLine().setRunning(c.running);
        fresh.runs().background().setJobs(c.jobs);
        fresh.runStatusLine().update();
        EXPECT_EQ(fresh.live().statusLine(), QString::fromUtf8(c.status));
    }
}

} // namespace
