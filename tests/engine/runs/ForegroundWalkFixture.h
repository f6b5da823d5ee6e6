/*
 * Gives the tests of the foreground walk an engine whose surroundings they control, and ways to
 * start a run and walk it. SetUp connects the engine to the fixture's own session store, queue and
 * plan table and begins recording progress. A test then fills the plans, takes a run from
 * startedRun and passes it to walk or closes it by itself. TearDown waits for the remaining work,
 * because the engine keeps using these members until then.
 */
#pragma once

#include "engine/AgentToolFixture.h"

#include "services/chat/ChatSessionStore.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/UserTaskQueue.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "services/understanding/LocalIntentRouterPlan.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"

#include <functional>
#include <map>

// An engine in a private home with its own chat history and to-do queue, a scripted
// local planner, and a record of every progress line it showed.
class ForegroundWalkFixture : public AgentToolFixture {
protected:
    using Plan = LocalIntentRouter::Plan;
    using Step = LocalIntentRouter::Plan::Step;

    void SetUp() override
    {
        AgentToolFixture::SetUp();
        engine->sessions().setSessionStore(&sessions);
        RunPartsSeed(engine->runs()).todos().useQueue(&queue);
        // Plans are found by the exact prompt: with an entry for "run it", that text gets its
        // plan, while any other prompt gets none, as if the planner had nothing to offer. The root
        // of each lookup is kept even when no plan is found.
        engine->agentLoop().localPlans().setLocalPlanSource([this](QString prompt, QString root, QList<ChatAttachment>, bool) {
            planRoots.append(root);
            const auto found = plans.find(prompt);
            return found == plans.end() ? std::nullopt : std::optional<Plan>(found->second);
        });
        // A bar at fraction 1 with phase "Complete" and detail "Ready for next task" is recorded
        // as "1 Complete · Ready for next task". Bars without a phase are left out.
        QObject::connect(&engine->live(), &LiveState::jobProgressChanged, engine.get(), [this] {
            const JobProgressSnapshot& bar = engine->live().jobProgress();
            if (!bar.phase.isEmpty())
                progress.append(QString::number(bar.fraction) + " " + bar.phase + " · " + bar.detail);
        });
        engine->sessions().ensureChatSession(std::nullopt);
        slotsBefore = ResourceThrottleMonitor::shared().inFlightInference();
    }

    void TearDown() override
    {
        // No job may outlive the test's server and registry.
        engine->stop();
        // Stopping only asks the work to end, so events are processed until no background token
        // and no running task is left.
        processEventsUntil([this] {
            return RunPartsSeed(engine->runs()).background().tokens().isEmpty() && engine->runs().runningTasks().isEmpty();
        });
        AgentToolFixture::TearDown();
    }

    // A run as runNow hands it to the walk, owning the foreground like a started run.
    std::shared_ptr<ForegroundRun> startedRun(const QString& prompt, const QString& root = QString())
    {
        // The steps that normally fill in a run are skipped, so the composed prompt is just the
        // prompt, without any folder heading. An empty root stands for the projects folder.
        auto run = std::make_shared<ForegroundRun>();
        run->prompt = prompt;
        run->lower = prompt.toLower();
        run->profile.name = "Route Model";
        run->token = std::make_shared<CancelToken>();
        run->root = root.isEmpty() ? projects : root;
        run->composedPrompt = prompt;
        // Run and foreground hold the same token. Cancelling it through either one reaches the
        // other, and it shows which run owns the foreground.
        RunPartsSeed(engine->runs()).foreground().markBusy(run->token, QDateTime::currentDateTimeUtc());
        engine->runStatusLine().setRunning(true);
        return run;
    }

    // Blocks until the coroutine has finished while events go on being processed, so a test can
    // check the outcome on its next line.
    void walk(const std::shared_ptr<ForegroundRun>& run) { QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().runForegroundBody(run)); }

    QStringList activityTitles() const
    {
        QStringList titles;
        for (const AgentActivity& activity : engine->live().activities())
            titles.append(activity.title);
        return titles;
    }

    // The log outlives a single test, so an entry that was already in the earlier copy does not
    // count, even if its message matches.
    static bool loggedSince(const QList<StudioLogEntry>& before, const QString& message)
    {
        const QList<StudioLogEntry> entries = StudioLog::entries();
        return std::any_of(entries.cbegin(), entries.cend(), [&](const StudioLogEntry& entry) {
            return entry.message == message && !before.contains(entry);
        });
    }

    ChatSessionStore sessions;
    UserTaskQueue queue;
    std::map<QString, Plan> plans;
    QStringList planRoots;
    QStringList progress;
    int slotsBefore = 0;
};
