/*
 * Takes one concurrent task from its reading to a finished text with a failed or cancelled mark.
 * run() picks a route, which tries a local plan, the agent loop or the reply writer, and may hand
 * the task on: writing falls back to tools, and loop failures go through the quiet error handling.
 * The task travels by value, so each coroutine owns its copy while suspended. The parts are only
 * borrowed, so every await is followed by a check that their owner still exists before a member is
 * touched.
 */
#include "services/engine/runs/ConcurrentTaskRoutes.h"

#include "platform/RunBlocking.h"
#include "services/engine/runs/RunParts.h"
#include "services/engine/live/QuietErrorReporter.h"
#include "services/engine/live/TaskLiveLines.h"
#include "services/engine/common/AgentSessionStats.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/engine/loop/OnCompleteActions.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "services/engine/runs/DispatchedRun.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/routes/ChatReplyWriter.h"
#include "services/jobs/AgentTaskManager.h"

#include <QPointer>

namespace {

// An empty summary leaves the text unchanged; otherwise "Done" with the summary "Built" gives
// "Done", an empty line, then "Built".
QString concurrentWithOnComplete(QString text, const OnCompleteOutcome& onComplete)
{
    if (!onComplete.summary.isEmpty())
        text += QStringLiteral("\n\n") + onComplete.summary;
    return text;
}

} // namespace

// The kind is decided first and the creativeWriting flag only matters for the last three tags. A
// codeEdit request with the flag set still goes to codeEdit, while a question with it set goes to
// writing.
ConcurrentTaskRoutes::Route ConcurrentTaskRoutes::routeFor(const RequestReading& reading)
{
    using Tag = MasterTaskIntent::KindTag;
    switch (reading.intent.kind.tag) {
    case Tag::directScaffold: return Route::scaffold;
    case Tag::codeEdit: return Route::codeEdit;
    case Tag::imageCreate: return Route::image;
    case Tag::creativeWriting:
    case Tag::question:
    case Tag::genericAction: break;
    }
    return reading.flags.creativeWriting ? Route::writing : Route::tools;
}

QCoro::Task<ConcurrentPipelineEnd> ConcurrentTaskRoutes::run(ConcurrentTaskRun task)
{
    // This guard turns null when the owner is destroyed. It lives in the coroutine frame, so it
    // can be read after a suspension even when this object can't.
    const QPointer<QObject> self(&m_parts.owner);
    const Route route = routeFor(task.reading);
    switch (route) {
    case Route::scaffold:
    case Route::image:
        co_return co_await scaffoldOrImage(std::move(task), route);
    case Route::codeEdit:
        co_return co_await codeEdit(std::move(task));
    case Route::writing: {
        // The task is not moved here, because the tools fallback below still needs all of it.
        const std::optional<QString> reply = co_await m_replyWriter.creativeWritingReply(
            task.job.prompt, task.profile, task.cancel);
        // Throwing unwinds the awaiting callers too, so none of them carries on with parts that
        // are gone.
        if (!self)
            throw AwaitingObjectGone{};
        if (reply && !reply->isEmpty())
            co_return ConcurrentPipelineEnd{*reply, false};
        // Nothing written: the request goes on as a tools request.
        co_return co_await tools(std::move(task));
    }
    case Route::tools: break;
    }
    co_return co_await tools(std::move(task));
}

// Serves both routes because they differ only in the live line and in the text used when the local
// plan gives no result.
QCoro::Task<ConcurrentPipelineEnd> ConcurrentTaskRoutes::scaffoldOrImage(ConcurrentTaskRun task, Route route)
{
    const QPointer<QObject> self(&m_parts.owner);
    const bool scaffold = route == Route::scaffold;
    if (scaffold)
        m_parts.taskLines.taskTouchLive(task.job.id,
                                           QStringLiteral("Scaffolding ") + task.parsed.workerProjectTitle(),
                                           task.parsed.workerProjectTitle());
    else
        m_parts.taskLines.taskTouchLive(task.job.id, QStringLiteral("Generating image…"));
    const std::optional<ToolResult> summary = co_await m_parts.agentLoop.localPlans().executeLocalPlan(
        task.job.prompt, task.root, task.job.id, false, task.attachments, task.inferred);
    if (!self)
        throw AwaitingObjectGone{};
    // A result that came back with ok false keeps its own text. The fixed texts below are for a
    // plan that returned nothing at all.
    if (summary)
        co_return ConcurrentPipelineEnd{summary->text, !summary->ok};
    co_return ConcurrentPipelineEnd{scaffold ? QStringLiteral("❌ Scaffold failed")
                                             : QStringLiteral("❌ Image generation failed"),
                                    true};
}

// Runs the agent loop directly, with no local plan first, and judges the outcome by the plan check
// as well as by how the loop ended.
QCoro::Task<ConcurrentPipelineEnd> ConcurrentTaskRoutes::codeEdit(ConcurrentTaskRun task)
{
    const QPointer<QObject> self(&m_parts.owner);
    const QUuid id = task.job.id;
    m_parts.taskLines.taskTouchLive(id, task.parsed.initialWorkerSubStatus(), task.parsed.workerProjectTitle());
    m_parts.taskLines.taskPushThinking(id, QStringLiteral("Code edit — read → edit_file → build (no Ruvev Odiz)"),
                                          AgentThinkingLineKind::action);
    // The plan check reads this run's own counters.
    auto stats = std::make_shared<AgentSessionStats>();
    // The mode is fixed to fast here, whatever the job's own mode says. The counters are shared so
    // that they outlive the run and can be read after it.
    const DispatchedRunEnd end = co_await m_flows.awaitDispatchedRun(
        task.loopPrompt, task.root, AgentMode::fast, task.profile, id, task.attachments, task.inferred, stats);
    // This comes before the other outcomes because they go on to use the parts. Either sign is
    // enough: the run reporting the engine gone, or the guard having turned null.
    if (end.kind == DispatchedRunEnd::Kind::engineGone || !self)
        throw AwaitingObjectGone{};
    if (end.kind == DispatchedRunEnd::Kind::cancelled)
        co_return ConcurrentPipelineEnd{QString(), false, true};
    if (end.kind == DispatchedRunEnd::Kind::failed)
        co_return co_await quietFailure(std::move(task), end.text);

    // An unfinished end reaches this point as well as an answered one, so the plan check decides
    // whether the edit counts as done. It reads the counters before the on-complete actions start.
    const PlanFulfillment plan = m_parts.agentLoop.codeEditPlanFulfilled(task.job.prompt, task.root, *stats);
    const OnCompleteOutcome onComplete = co_await m_parts.agentLoop.onComplete().fulfillOnCompleteActions(
        task.root, false, task.parsed, id, m_parts.taskManager.fulfilledActions(id));
    if (!self)
        throw AwaitingObjectGone{};
    QString text = end.text;
    // The model's own text is kept below the failure line, so the user still sees what was done.
    if (!plan.fulfilled)
        text = QStringLiteral("❌ Code edit incomplete — ") + plan.reason + QStringLiteral("\n\n") + text;
    co_return ConcurrentPipelineEnd{concurrentWithOnComplete(text, onComplete),
                                    !(plan.fulfilled && onComplete.succeeded)};
}

// Tries up to three sources in order: the local plan, the agent loop, then the local plan again.
// The first usable result ends the task.
QCoro::Task<ConcurrentPipelineEnd> ConcurrentTaskRoutes::tools(ConcurrentTaskRun task)
{
    const QPointer<QObject> self(&m_parts.owner);
    const QUuid id = task.job.id;
    m_parts.taskLines.taskTouchLive(id, QStringLiteral("Running tools…"));
    const std::optional<ToolResult> summary = co_await m_parts.agentLoop.localPlans().executeLocalPlan(
        task.job.prompt, task.root, id, false, task.attachments, task.inferred);
    if (!self)
        throw AwaitingObjectGone{};
    // Any result counts as the local plan's answer, even a failed one; only an absent result
    // starts the agent loop.
    if (summary)
        co_return co_await withOnComplete(task, summary->text, !summary->ok);

    const DispatchedRunEnd end = co_await m_flows.awaitDispatchedRun(
        task.loopPrompt, task.root, task.job.mode, task.profile, id, task.attachments, task.inferred);
    if (end.kind == DispatchedRunEnd::Kind::engineGone || !self)
        throw AwaitingObjectGone{};
    if (end.kind == DispatchedRunEnd::Kind::cancelled)
        co_return ConcurrentPipelineEnd{QString(), false, true};
    // The loop's calm "model is slow" text is its answer only in the chat: the task itself
    // was not done, and ends failed like any other loop failure.
    if (end.kind == DispatchedRunEnd::Kind::answered && !ModelFailure::isCalmModelSlowMessage(end.text))
        co_return co_await withOnComplete(task, end.text, false);

    // The loop failed: the local plan gets one more try before the error stands.
    const std::optional<ToolResult> retried = co_await m_parts.agentLoop.localPlans().executeLocalPlan(
        task.job.prompt, task.root, id, false, task.attachments, task.inferred);
    if (!self)
        throw AwaitingObjectGone{};
    // A result from the second try replaces the loop's text, and its ok value alone decides
    // whether the task failed.
    if (retried)
        co_return ConcurrentPipelineEnd{retried->text, !retried->ok};
    co_return co_await quietFailure(std::move(task), end.text);
}

// A failure passed in stays a failure: the actions can turn a success into a failure but never the
// reverse.
QCoro::Task<ConcurrentPipelineEnd> ConcurrentTaskRoutes::withOnComplete(ConcurrentTaskRun task, QString text,
                                                                        bool failed)
{
    const QPointer<QObject> self(&m_parts.owner);
    const QUuid id = task.job.id;
    const OnCompleteOutcome onComplete = co_await m_parts.agentLoop.onComplete().fulfillOnCompleteActions(
        task.root, false, task.parsed, id, m_parts.taskManager.fulfilledActions(id));
    if (!self)
        throw AwaitingObjectGone{};
    // Actions the request never asked for cannot fail it.
    const bool actionsFailed = !onComplete.succeeded && !task.parsed.onComplete.isEmpty();
    co_return ConcurrentPipelineEnd{concurrentWithOnComplete(std::move(text), onComplete), failed || actionsFailed};
}

// A detail that comes back becomes the visible error. Without one the text stays empty, yet the
// task is still marked failed.
QCoro::Task<ConcurrentPipelineEnd> ConcurrentTaskRoutes::quietFailure(ConcurrentTaskRun task, QString errorDescription)
{
    const QPointer<QObject> self(&m_parts.owner);
    const std::optional<QString> detail =
        co_await m_parts.quietErrors.silentFixOrErrorDetail(errorDescription, task.root, task.cancel);
    if (!self)
        throw AwaitingObjectGone{};
    if (detail)
        co_return ConcurrentPipelineEnd{QStringLiteral("Error: ") + *detail, true};
    // The chat already has the calm line; the task itself did not get done.
    co_return ConcurrentPipelineEnd{QString(), true};
}
