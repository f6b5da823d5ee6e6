// In the plan chat mode an action request waits for the user: the architect model drafts
// three approaches, the chat offers them, and the user picks one, skips, or runs them
// all as background jobs.

#include "services/engine/runs/routes/PlanOptionsRoute.h"

#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressPulse.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/WorkPresenter.h"
#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/runs/PlanChoice.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/common/RegistryProfileResolution.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/TaskOrchestratorPlanOptions.h"
#include "services/routing/ModelRegistry.h"

#include <QPointer>
#include <algorithm>

namespace {

// A "Run all" job gets this many steps.
constexpr int kPlanJobMaxSteps = 12;

// Each job carries the whole request followed by one plan's body, so it can be worked on without
// the other plans. Mode, profile and origin are copied from the run that drafted the plans. An
// option with index 2 and title "Offline first" gives a job titled "Plan 2: Offline first".
AgentJob planOptionJob(const PlanOption& option, const ForegroundRun& run)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = QStringLiteral("Plan ") + QString::number(option.index) + QStringLiteral(": ") + option.title;
    job.prompt = run.prompt + QStringLiteral("\n\nPlan:\n") + option.body;
    job.mode = run.mode;
    job.profileID = run.profile.id;
    job.status = JobStatus::queued;
    job.step = 0;
    job.maxSteps = kPlanJobMaxSteps;
    job.isBackground = true;
    job.origin = run.origin;
    job.createdAt = Clock::shared().now();
    return job;
}

} // namespace

// A stop also answers true, both after the drafting and after the user's choice, so the walk
// starts nothing more for a stopped run. Each false means the run continues with the rows after
// this one.
QCoro::Task<bool> PlanOptionsRoute::run(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    // The hyper army takes planning over: no plans, straight to the parallel workers.
    if (StudioPreferences::shared().hyperArmyEnabled())
        co_return false;
    // The owner can be destroyed while this coroutine is suspended. After each wait this pointer
    // is tested before anything in `parts` is touched, and a cleared pointer leaves the coroutine
    // by exception.
    const QPointer<QObject> self(&parts.owner);
    const QString model = run->profile.name;

    parts.progress.apply(0.08, QStringLiteral("Planning"), QStringLiteral("Drafting 3 approaches…"), model);
    parts.activity.pushThinking(QStringLiteral("Generating 3 plans — pick one or run all"), AgentThinkingLineKind::planning);
    parts.workPresenter.recordWork(QStringLiteral("plan"), QStringLiteral("Explored task — drafting plans"), run->prompt, QJsonObject(),
               true);
    // Any pulse still running is ended before the new one starts. The new range begins at the 0.08
    // just applied and ends at 0.16, below the 0.18 applied once the plans are there, so the bar
    // has no reason to step back.
    parts.progressPulse.stop();
    parts.progressPulse.start(0.08, 0.16, QStringLiteral("Planning"), QStringLiteral("Calling architect model…"), model);

    // The resolver below captures this guarded pointer, not a raw one, because it can be called
    // while the drafting is suspended. A registry destroyed in the meantime then reads as null
    // instead of dangling.
    const QPointer<ModelRegistry> registry = parts.registry();
    if (!registry) {
        // Nothing to wait for: the pulse would otherwise outlive the step it stood for.
        parts.progressPulse.stop();
        co_return false;
    }
    const TaskOrchestrator::PlanProfileResolver resolve = [registry](ModelProfile profile) {
        return RegistryProfileResolution::resolved(registry, std::move(profile));
    };
    const QList<PlanOption> options
        = co_await TaskOrchestrator::generatePlanOptions(&parts.owner, run->prompt, run->profile, resolve);
    if (!self)
        throw AwaitingObjectGone{};
    // Stopped before the cancel check, so a run that was stopped during the drafting leaves no
    // pulse behind either.
    parts.progressPulse.stop();
    if (run->cancelled())
        co_return true;
    parts.progress.apply(0.18, QStringLiteral("Planning"), QStringLiteral("3 plans ready — choose below"), model);

    const TaskOrchestrator::PlanSelection selection = co_await m_parts.planChoice.wait(options, run->prompt, run->profile);
    if (!self)
        throw AwaitingObjectGone{};
    // A run stopped while it waited starts nothing after the answer.
    if (run->cancelled())
        co_return true;

    using Kind = TaskOrchestrator::PlanSelection::Kind;
    if (selection.kind == Kind::option) {
        // The match is on the option's own number, not its place in the list: with options
        // numbered 1, 2 and 3, a choice of 2 finds the second entry, where `options[2]` would be
        // the third.
        const auto picked = std::find_if(options.cbegin(), options.cend(), [&selection](const PlanOption& option) {
            return option.index == selection.index;
        });
        // A number no option carries counts as a skip.
        if (picked != options.cend()) {
            const QString number = QString::number(selection.index);
            parts.activity.pushThinking(QStringLiteral("Plan ") + number + QStringLiteral(": ") + picked->title,
                                     AgentThinkingLineKind::planning);
            parts.sessions.appendChatMessage(ChatMessageRole::assistant, QStringLiteral("**Using plan ") + number
                                                              + QStringLiteral(":** ") + picked->title
                                                              + QStringLiteral("\n\n") + picked->body
                                                              + QStringLiteral("\n\n_Executing…_"));
        }
        co_return false;
    }
    if (selection.kind == Kind::skip)
        co_return false;

    // The limit appears only in the thought and does not choose how many jobs are made. With 3
    // plans and a limit of 2, three jobs are still put on the list.
    const int workers = m_parts.background.workerLimit(run->mode, QString());
    parts.activity.pushThinking(QStringLiteral("Running all plans with ") + QString::number(workers) + QStringLiteral(" workers"),
                             AgentThinkingLineKind::planning);
    // The list is copied, extended and written back with no wait in between. Each job goes to the
    // front, so plans 1, 2, 3 end up as 3, 2, 1 ahead of the older jobs.
    QList<AgentJob> jobs = parts.live.jobs();
    for (const PlanOption& option : options)
        jobs.prepend(planOptionJob(option, *run));
    // The new jobs have to be in the list before the cap is enforced and the queue is processed,
    // as both calls work without being handed the jobs.
    m_parts.background.setJobs(jobs);
    m_parts.background.enforceQueueCap();
    // An empty folder is passed as no folder at all, not as an empty path.
    m_parts.background.processQueue(run->context, run->root.isEmpty() ? std::nullopt : std::optional<QString>(run->root), false);
    parts.sessions.appendAppMessage(QStringLiteral("✅ Started ") + QString::number(options.size())
                                                      + QStringLiteral(" parallel workers — one per plan. Watch progress "
                                                                       "below."));
    co_return true;
}
