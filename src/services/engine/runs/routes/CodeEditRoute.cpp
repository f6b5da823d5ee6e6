// The foreground route for an edit of an existing project: one fast agent loop on its
// own job row, then the check that the planned edit and build really happened and the
// job's on-complete actions.

#include "services/engine/runs/routes/CodeEditRoute.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/ReasoningStream.h"
#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/runs/ForegroundRunner.h"
#include "services/engine/runs/RunBuildState.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/routes/AgentLoopRoute.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "services/engine/runs/DispatchedRun.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/OnCompleteActions.h"

#include <QPointer>
#include <QScopeGuard>

namespace {

// A code edit reads, edits and builds: a short loop is enough and keeps a stuck model
// from wandering.
constexpr int kCodeEditMaxSteps = 16;
// Without a parsed job the row is named by the request's opening words.
constexpr qsizetype kCodeEditTitleLength = 80;

// The plan thoughts: the parsed job's steps, numbered, else one line naming the folder and
// its key source files.
void codeEditPlanThoughts(ActivityRecorder& activity, const std::optional<ParsedUserJob>& parsed,
                          const QString& rootText, const std::optional<QString>& root)
{
    if (parsed) {
        const QStringList steps = parsed->planSteps();
        const int total = int(steps.size());
        for (int i = 0; i < total; ++i)
            activity.appendThought(QString::number(i + 1) + QStringLiteral(". ") + steps[i], AgentThoughtPhase::plan,
                                   i + 1, total);
    } else {
        activity.appendThought(QStringLiteral("Focused feature edit in ") + rootText + QStringLiteral(" — ")
                                   + ParsedUserJob::keySourceFileNames(root).join(QStringLiteral(", ")),
                               AgentThoughtPhase::plan);
    }
}

// The running foreground job row the edit works on.
AgentJob codeEditJobRow(const ForegroundRun& run, const std::optional<ParsedUserJob>& parsed)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = parsed ? parsed->activityDetail() : Text::prefix(run.prompt, kCodeEditTitleLength);
    job.prompt = run.prompt;
    job.mode = AgentMode::fast;
    job.profileID = run.profile.id;
    job.status = JobStatus::running;
    job.maxSteps = kCodeEditMaxSteps;
    job.isBackground = false;
    job.origin = run.origin;
    job.createdAt = Clock::shared().now();
    return job;
}

} // namespace

QCoro::Task<void> CodeEditRoute::run(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    const QPointer<QObject> self(&parts.owner);
    const QString model = run->profile.name;
    const std::optional<QString> root = run->root.isEmpty() ? std::nullopt : std::optional<QString>(run->root);

    LocalIntentRouter::logIntentRoute(QStringLiteral("runNow.codeEditFirst"), run->prompt);
    parts.sessions.appendAppMessage(run->reading.intent.chatAnnouncement());
    parts.progress.apply(0.1, QStringLiteral("Editing"),
                  QStringLiteral("Direct edit · max ") + QString::number(kCodeEditMaxSteps) + QStringLiteral(" steps"),
                  model);
    parts.activity.pushThinking(QStringLiteral("Code edit — read → edit_file → build_project (no Ruvev Odiz)"),
                             AgentThinkingLineKind::action);

    const std::optional<ParsedUserJob> parsed = m_parts.foreground.activeParsedJob();
    codeEditPlanThoughts(parts.activity, parsed, run->root, root);

    const AgentJob job = codeEditJobRow(*run, parsed);
    QList<AgentJob> jobs = parts.live.jobs();
    jobs.prepend(job);
    m_parts.background.setJobs(jobs);

    // The row belongs to this route alone: whatever ends it (an answer, a thrown loop, a
    // dropped task), the jobs list must not keep a running edit that nothing works on.
    const QUuid jobID = job.id;
    const Parts* live = &parts;
    BackgroundJobs* const background = &m_parts.background;
    const auto dropJobRow = [self, live, background, jobID] {
        if (!self)
            return;
        QList<AgentJob> kept = live->live.jobs();
        if (kept.removeIf([&jobID](const AgentJob& row) { return row.id == jobID; }) > 0)
            background->setJobs(kept);
    };
    auto jobRowGuard = qScopeGuard(dropJobRow);

    const DispatchedRunEnd end = co_await m_parts.flows.awaitDispatchedRun(run->composedPrompt, root, AgentMode::fast, run->profile,
                                                             jobID, run->attachments, run->inferred);
    if (end.kind == DispatchedRunEnd::Kind::engineGone || !self)
        co_return;
    dropJobRow();
    if (end.kind == DispatchedRunEnd::Kind::cancelled)
        co_return; // stopped: nothing to report, the closing step says nothing either
    if (end.kind == DispatchedRunEnd::Kind::failed) {
        const ModelFailure failure{false, end.text};
        co_await m_parts.loopRoute.fallback(run, failure, jobID);
        co_return;
    }

    const QString finalText = end.text;
    parts.reasoningStream.finalizeStreamingChat(finalText);
    if (run->cancelled()) {
        const bool fulfilled = parts.agentLoop.codeEditPlanFulfilled(run->prompt, root, m_parts.build.stats()).fulfilled;
        parts.progress.apply(1.0, fulfilled ? QStringLiteral("Complete") : QStringLiteral("Incomplete"),
                      QStringLiteral("Edit finished"), model);
        co_return;
    }

    parts.sessions.appendSessionSummary(true);
    const PlanFulfillment plan = parts.agentLoop.codeEditPlanFulfilled(run->prompt, root, m_parts.build.stats());
    const OnCompleteOutcome onComplete = co_await parts.agentLoop.onComplete().fulfillOnCompleteActions(run->root, true);
    if (!self)
        co_return;

    QString report = finalText;
    if (!plan.fulfilled)
        report = QStringLiteral("❌ Code edit incomplete — ") + plan.reason + QStringLiteral("\n\n") + finalText;
    if (!onComplete.summary.isEmpty())
        report += QStringLiteral("\n\n") + onComplete.summary;
    const bool done = plan.fulfilled && onComplete.succeeded;
    if (!done)
        run->failed = true;
    if (!report.isEmpty()) {
        run->resultText = report;
        parts.sessions.appendChatMessage(ChatMessageRole::assistant, report,
                                         done ? ChatFailureKind::none : ChatFailureNotice::failureKind(report));
        const std::optional<QString> detail
            = parsed ? std::optional<QString>(parsed->activityDetail()) : std::nullopt;
        if (done)
            parts.activity.logActivity(QStringLiteral("checkmark.circle"), QStringLiteral("Code edit done"), detail);
        else
            parts.activity.logActivity(QStringLiteral("xmark.circle.fill"), QStringLiteral("Code edit incomplete"), detail);
    }
    // The phase follows the edit alone: a failed launch is reported in the chat.
    const bool fulfilledNow = parts.agentLoop.codeEditPlanFulfilled(run->prompt, root, m_parts.build.stats()).fulfilled;
    parts.progress.apply(1.0, fulfilledNow ? QStringLiteral("Complete") : QStringLiteral("Incomplete"),
                  QStringLiteral("Edit finished"), model);
}
