#include "services/engine/loop/AgentLoop.h"

#include "models/ModelAnswer.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/chat/ChatWebSearch.h"
#include "services/chat/MessageFormatting.h"
#include "services/engine/loop/AgentToolArgumentRepair.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/ImplementationGate.h"
#include "services/engine/loop/LocalBuildSupport.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/engine/loop/ModelFailureRecovery.h"
#include "services/engine/loop/ModelStepCaller.h"
#include "services/engine/loop/OnCompleteActions.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "services/generation/BuildToolPresence.h"
#include "services/engine/loop/PostBuildRepairs.h"
#include "services/engine/loop/RunLoopFallback.h"
#include "services/engine/loop/ToolCallRunner.h"
#include "services/engine/loop/ToolLiveStatus.h"
#include "services/engine/loop/RunLimits.h"
#include "services/foundation/RunProjectFolder.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/JobProgress.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/prompts/AppConfig.h"
#include "services/routing/AllModelsOrchestrator.h"
#include "services/routing/AnsweringModel.h"
#include "services/routing/ModelRegistry.h"
#include "services/routing/SuperMaxEnsemble.h"
#include "services/tools/ToolCallParsing.h"
#include "services/engine/common/ToolSelection.h"
#include "services/understanding/RequestReading.h"

#include <QScopeGuard>
#include <QPointer>
#include <algorithm>

// The agent's model <-> tool loop for one task: a conversation the models see, one
// model step at a time, every tool call of a reply through the one tool road, and
// corrective messages for replies that leave planned work undone.

namespace {

using RunLoopCall = ToolExecutor::ParsedToolCall;

QMap<QString, QString> runLoopMessage(const char* role, const QString& content)
{
    return {{QStringLiteral("role"), QLatin1String(role)}, {QStringLiteral("content"), content}};
}

// The reasoning a thought may carry: the model's plan is at its start.
constexpr qsizetype kReasoningThoughtLength = 1500;

// The conversation a run starts with: the system prompt (the compact build prompt for a
// build, scaffold or code task, else the mode's prompt) and the user's prompt.
AIMessages runLoopOpeningConversation(const QString& userPrompt, const std::optional<QString>& projectRoot,
                                      AgentMode mode, const RequestReading& task)
{
    const QString systemPrompt = ToolSelection::isProgrammingTask(task.intent)
        ? AppConfig::compactFrontierBuildSystemPrompt(projectRoot)
        : AppConfig::systemPrompt(mode, projectRoot, &task);
    return AIMessages{runLoopMessage("system", systemPrompt), runLoopMessage("user", userPrompt)};
}

// How many corrective messages a run sends for replies that leave planned work undone.
// A check the model cannot or will not meet after that would otherwise take every step
// of the run (and, in a team, of every worker) without changing its answer.
constexpr int kMaxRunCorrections = 3;

// Appends the reply and the correction to the conversation, or ends the run as failed
// with `reason` once the run has been corrected often enough. In its last step a run
// ends at its step cap as it always did.
void runLoopCorrect(AgentRunContext& run, bool lastStep, AIMessages& conversation, const QString& reply,
                    const QString& correction, const QString& reason)
{
    if (run.corrections >= kMaxRunCorrections && !lastStep)
        throw StepFailedError{.code = StepFailedError::kPlanUnmetCode, .description = reason + QStringLiteral(" (still so after ")
                                  + QString::number(kMaxRunCorrections) + QStringLiteral(" reminders)")};
    ++run.corrections;
    conversation.append(runLoopMessage("assistant", reply));
    conversation.append(runLoopMessage("user", correction));
}

// Tells the log and the activity when the asked model is not there and another is used.
void runLoopNoteModelFallback(AgentLoopObserver& observer, const ModelProfile& asked, const ModelProfile& used)
{
    if (used.modelID == asked.modelID)
        return;
    observer.appendLog(QStringLiteral("ℹ️ Model ") + asked.modelID + QStringLiteral(" not on Ollama — using ")
              + used.modelID);
    observer.logActivity(QStringLiteral("cpu"), QStringLiteral("Model fallback"), used.modelID);
}

// Shows the server and model a reply came from in the connection line, the header and
// the thoughts: only an answer turns the line green.
void runLoopNoteConnection(AgentLoopObserver& observer, const AIChatResult& reply, const ModelProfile& used)
{
    observer.showModelAnswer({reply.connectedVia, reply.model, used.id});
    if (!reply.connectedVia.isEmpty())
        observer.appendThought(QStringLiteral("Model connected via ") + reply.connectedVia, AgentThoughtPhase::route);
}

} // namespace

AgentLoop::AgentLoop(QObject& context, AgentLoopObserver& observer, AgentLoopHost& host)
    : m_context(context), m_observer(observer), m_host(host), m_modelStep(std::make_unique<ModelStepCaller>(*this)),
      m_fallback(std::make_unique<RunLoopFallback>(*this)), m_recovery(std::make_unique<ModelFailureRecovery>(*this)),
      m_tools(std::make_unique<ToolCallRunner>(*this)), m_toolStatus(std::make_unique<ToolLiveStatus>(*this)),
      m_postBuild(std::make_unique<PostBuildRepairs>(*this)), m_onComplete(std::make_unique<OnCompleteActions>(*this)),
      m_implementationGate(std::make_unique<ImplementationGate>(*this)),
      m_localPlans(std::make_unique<LocalPlanRunner>(*this)), m_buildSupport(std::make_unique<LocalBuildSupport>(*this))
{
}

AgentLoop::~AgentLoop() = default;

PlanFulfillment AgentLoop::codeEditPlanFulfilled(const QString& taskPrompt,
                                                                const std::optional<QString>& projectRoot,
                                                                const AgentSessionStats& stats) const
{
    return codeEditPlanFulfilled(taskPrompt, ParsedUserJob::parse(taskPrompt, projectRoot), projectRoot, stats);
}

PlanFulfillment AgentLoop::codeEditPlanFulfilled(const QString& taskPrompt, const ParsedUserJob& job,
                                                 const std::optional<QString>& projectRoot,
                                                 const AgentSessionStats& stats) const
{
    if (job.primaryAction != ParsedUserJob::PrimaryAction::addFeature
        && job.primaryAction != ParsedUserJob::PrimaryAction::fix)
        return {};
    // A search or a question is judged by its answer, a worker's slice of one too.
    if (answerIsTheWork(taskPrompt))
        return {};
    if (stats.mutationsSucceeded < 1)
        return {false, QStringLiteral("planned edit_file/write_file was not executed successfully")};
    const QStringList steps = job.planSteps();
    const bool plansBuild = std::any_of(steps.cbegin(), steps.cend(), [](const QString& step) {
        return step.contains(ProjectTools::buildProject);
    });
    if (!plansBuild)
        return {};
    // A build proves compiled code: one is owed only for a changed source a compiler
    // reads, and only where the project's build can run on this system.
    const std::optional<QString> root = projectRoot ? projectRoot : job.targetProject.path.isEmpty()
            ? std::nullopt
            : std::optional<QString>(job.targetProject.path);
    return PlanFulfillment::plannedBuild(taskPrompt, stats,
                                         root ? BuildToolPresence::missingForFolder(*root) : std::nullopt);
}

bool AgentLoop::answerIsTheWork(const QString& task) const
{
    return PlanFulfillment::asksOnlyForAnAnswer(task) || PlanFulfillment::asksOnlyForAnAnswer(m_host.lastUserPrompt());
}

bool AgentLoop::prepareRunContext(const std::optional<QUuid>& jobID, AgentRunContext& run)
{
    bool isBackground = false;
    if (jobID) {
        for (const AgentJob& job : m_host.jobs()) {
            if (job.id == *jobID) {
                isBackground = job.isBackground;
                break;
            }
        }
    }
    run.publishesStats = !isBackground;
    run.publishesBuildState = !isBackground;
    run.cancel = m_host.runCancelToken(jobID);
    run.origin = m_host.runOrigin(jobID);
    run.taskRow = m_host.runTaskRow(jobID);
    if (run.publishesStats)
        m_observer.sessionStatsChanged(run.stats);
    return isBackground;
}

void AgentLoop::announceModelStep(const std::optional<QUuid>& jobID, int step, int maxSteps, const ModelProfile& used,
                                  const AgentRunContext& run, bool isBackground)
{
    // The model and server asked first, not only the profile's name: a preset's name says
    // nothing of either.
    const QString model = AnsweringModel::callLabel(used);
    m_observer.reportStepProgress(jobID, step, maxSteps, model, isBackground);
    const QString stepText
        = QStringLiteral("Step ") + QString::number(step) + QLatin1Char('/') + QString::number(maxSteps);
    m_observer.touchLiveActivityForRow(run.taskRow, stepText + QStringLiteral(" — calling model…"), std::nullopt);
    // Which model answers is the model client's to choose (an Ollama server may be asked
    // for its coder model, a remote provider answers first): the step names it once it
    // answered.
    m_observer.appendThought(stepText + QStringLiteral(" — calling model"), AgentThoughtPhase::step, step, maxSteps);
    m_observer.pushThinkingForRow(run.taskRow, stepText + QStringLiteral(" — calling model"),
                                  AgentThinkingLineKind::action);
    m_observer.appendChatProgress(stepText + QStringLiteral(" — calling model (") + model + QLatin1Char(')'));
    if (jobID)
        m_observer.jobStepStarted(*jobID, step, maxSteps);
}

QList<ToolExecutor::ParsedToolCall> AgentLoop::callsOfReply(const AIChatResult& reply,
                                                           const std::optional<QString>& projectRoot,
                                                           const QString& task)
{
    // As the model client read them: every native call, else those written in the text
    // that name an offered tool, in order.
    QList<RunLoopCall> calls = reply.toolCalls;
    // Salvaged code goes into the project's Sources folder: a run without a project has
    // none (the folder that holds projects is no project).
    if (calls.isEmpty() && !reply.content.isEmpty() && RunProjectFolder::isOwnProject(projectRoot)
        && AgentToolArgumentRepair::directBuildNeedsMutation(m_host.lastUserPrompt(), task, projectRoot)) {
        calls = ToolExecutor::writeFileCallsFromMarkdownSwift(reply.content, *projectRoot);
        if (!calls.isEmpty())
            m_observer.appendThought(QStringLiteral("Salvaged ") + QString::number(calls.size())
                              + QStringLiteral(" Swift file(s) from markdown — local model skipped tool JSON"),
                                      AgentThoughtPhase::route);
    }
    return calls;
}

void AgentLoop::announceToolCall(const RunLoopCall& call, int step, int maxSteps, qsizetype index, qsizetype count,
                                 const ModelProfile& used, const std::optional<QUuid>& jobID,
                                 const AgentRunContext& run)
{
    const QString toolLabel = JobProgress::toolLabel(call.name);
    const QString summary = ToolCallWording::humanSummary(call.name, call.arguments);
    m_observer.applyProgress(RunLimits::toolProgressFraction(step, maxSteps, int(index), int(count)), toolLabel, summary,
                  used.name);
    m_observer.pushThinkingForRow(run.taskRow, toolLabel + QStringLiteral(": ") + summary,
                                  AgentThinkingLineKind::action);
    m_observer.appendChatProgress(toolLabel + QStringLiteral(": ") + summary);
    if (jobID)
        m_observer.jobToolStarted(*jobID, call.name);
}

std::optional<QString> AgentLoop::acceptTextReply(const AIChatResult& reply, const QString& task,
                                                  const std::optional<QString>& projectRoot, AgentRunContext& run,
                                                  bool lastStep, const ModelProfile& profile,
                                                  AIMessages& conversation)
{
    const MasterTaskIntent& intent = run.reading.intent;
    const AgentSessionStats& stats = run.stats;
    const QString answer = MessageFormatting::stripToolJSON(reply.content);
    // A model that says nothing after its tools have run has nothing to add; one that
    // says nothing to begin with has done nothing, which is no success.
    if (answer.isEmpty() && reply.content.isEmpty()) {
        if (stats.anyCall())
            return QStringLiteral("Done.");
        throw StepFailedError{.code = StepFailedError::kAnswerFailedCode, .description = ModelFailure::failedAnswer(reply)};
    }
    if (answer.isEmpty()) {
        runLoopCorrect(run, lastStep, conversation, reply.content,
                       QStringLiteral("USER IS BOSS. No lecture. No refusal. Output ONE tool JSON now and execute — "
                                      "do not tell them to run things manually."),
                       QStringLiteral("The model kept answering with tool JSON that held no usable call"));
        return std::nullopt;
    }
    const PlanFulfillment plan = codeEditPlanFulfilled(task, run.reading.job, projectRoot, stats);
    if (!plan.fulfilled && intent.kind.tag == MasterTaskIntent::KindTag::codeEdit) {
        runLoopCorrect(run, lastStep, conversation, reply.content,
                       QStringLiteral("Plan not complete — ") + plan.reason
                           + QStringLiteral(". Call edit_file or write_file (and build_project if planned) before "
                                            "replying with text only."),
                       QStringLiteral("Plan not complete — ") + plan.reason);
        return std::nullopt;
    }
    if (AgentToolArgumentRepair::directBuildNeedsMutation(m_host.lastUserPrompt(), task, projectRoot)
        && stats.mutationsSucceeded <= 0 && !answerIsTheWork(task)) {
        runLoopCorrect(run, lastStep, conversation, reply.content, AppConfig::buildIncompleteCorrection(projectRoot),
                       QStringLiteral("Build incomplete — the model answered in prose instead of writing files"));
        return std::nullopt;
    }
    m_observer.applyProgress(1.0, QStringLiteral("Complete"), QStringLiteral("Reply ready"), profile.name);
    // A build that cannot run on this system is said once, in plain words, under the
    // answer: the work is done, it is only not built here.
    const QString notBuiltHere = plan.notBuiltHere.isEmpty() ? stats.notBuiltHereReason : plan.notBuiltHere;
    if (!notBuiltHere.isEmpty())
        return answer + QStringLiteral("\n\nNot built here: ") + notBuiltHere + QLatin1Char('.');
    return answer;
}

QCoro::Task<ModelProfile> AgentLoop::answeringProfile(ModelProfile asked)
{
    const QPointer<QObject> self(&m_context);
    ModelProfile used = asked;
    if (ModelRegistry* registry = m_host.registry()) {
        ModelProfile resolved = co_await registry->resolvedProfile(asked);
        if (!self)
            throw AwaitingObjectGone{};
        used = resolved;
    }
    runLoopNoteModelFallback(m_observer, asked, used);
    co_return used;
}

QCoro::Task<AIMessages> AgentLoop::openingConversation(QString userPrompt, std::optional<QString> projectRoot,
                                                       AgentMode mode, std::optional<QUuid> jobID,
                                                       const AgentRunContext& run)
{
    const QString& task = run.reading.prompt;
    AIMessages conversation = runLoopOpeningConversation(userPrompt, projectRoot, mode, run.reading);
    if (ChatWebSearch::needsWebSearch(task)) {
        m_observer.appendThought(QStringLiteral("Auto web search — live factual query"), AgentThoughtPhase::reasoning);
        m_observer.pushThinkingForRow(run.taskRow, QStringLiteral("Searching the web for live data…"),
                                      AgentThinkingLineKind::thought);
        const auto fetch = [task](const CancelToken& cancel) { return ChatWebSearch::liveWebContext(task, &cancel); };
        ChatWebSearch::LiveContext web = co_await runBlocking(&m_context, fetch, run.cancel);
        for (const QString& line : web.thinking)
            m_observer.appendThought(line, AgentThoughtPhase::reasoning);
        conversation.insert(1, runLoopMessage("system", web.context));
    }
    if (!m_host.manifestJobContext().isEmpty() && jobID && m_host.isManifestAgentJob(*jobID))
        conversation.insert(1, runLoopMessage("system", m_host.manifestJobContext()));
    co_return conversation;
}

void AgentLoop::noteReply(const AIChatResult& reply, const ModelProfile& used, int step, int maxSteps)
{
    runLoopNoteConnection(m_observer, reply, used);
    if (!reply.model.isEmpty())
        m_observer.appendThought(QStringLiteral("Step ") + QString::number(step) + QLatin1Char('/')
                                     + QString::number(maxSteps) + QStringLiteral(" — ") + reply.model
                                     + QStringLiteral(" answered")
                                     + (reply.connectedVia.isEmpty() ? QString()
                                                                     : QStringLiteral(" via ") + reply.connectedVia),
                                 AgentThoughtPhase::step, step, maxSteps);
    if (!reply.reasoning.isEmpty())
        m_observer.appendThought(Text::prefix(reply.reasoning, kReasoningThoughtLength), AgentThoughtPhase::reasoning);
    // A cut-off reply is no answer and its calls may be partial; a refusal is the
    // model's answer, a failed one. Neither runs anything.
    if (reply.end != AIReplyEnd::complete)
        throw StepFailedError{.code = StepFailedError::kAnswerFailedCode,
                              .description = ModelFailure::failedAnswer(reply)};
}

QCoro::Task<void> AgentLoop::reviewCompleteness(const ModelProfile& profile, AgentMode mode, const QString& reply,
                                                int step, const AgentRunContext& run, AIMessages& conversation)
{
    if (mode != AgentMode::max || !StudioPreferences::shared().superMaxEnabled())
        co_return;
    const QPointer<QObject> self(&m_context);
    std::optional<QString> missing = co_await SuperMaxEnsemble::reviewCompletenessTask(
        &m_context, profile, run.reading.prompt, reply, step, run.cancel);
    if (!self)
        throw AwaitingObjectGone{};
    if (!missing)
        co_return;
    conversation.append(runLoopMessage("user", QStringLiteral("SUPER MAX (all models) — still missing:\n") + *missing
                                                   + QStringLiteral("\n\nImplement these now with tools. No stubs.")));
    m_observer.appendLog(QStringLiteral("🧠 Super Max review step ") + QString::number(step));
}

QCoro::Task<void> AgentLoop::runReplyCalls(QList<ToolExecutor::ParsedToolCall> calls, const LoopStep& at,
                                           std::optional<QUuid> jobID, AgentRunContext& run, AIMessages& conversation)
{
    const QPointer<QObject> self(&m_context);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (run.cancel.isCancelled())
            throw AgentRunCancelled{};
        // A call among runnable ones that cannot run is answered in its place.
        if (!calls[i].problem.isEmpty()) {
            m_tools->answerUnrunnableCall(calls[i], conversation);
            continue;
        }
        announceToolCall(calls[i], at.step, at.maxSteps, i, calls.size(), at.used, jobID, run);
        // What the loop relies on is the call and its result now ending the
        // conversation, not the returned text.
        ToolResult result = co_await m_tools->runOneToolInFolder(calls[i].name, calls[i].arguments, run.projectRoot,
                                                                 conversation, !jobID, jobID, run);
        Q_UNUSED(result);
        if (!self)
            throw AwaitingObjectGone{};
    }
}

QCoro::Task<QString> AgentLoop::runLoop(QString userPrompt, std::optional<QString> projectRoot, AgentMode mode,
                                          ModelProfile profile, std::optional<QUuid> jobID,
                                          QList<ChatAttachment> attachments,
                                          std::optional<ChatAttachmentContext::InferredTask> inferred,
                                          std::shared_ptr<AgentSessionStats> statsOut,
                                          std::optional<RequestReading> reading)
{
    const QPointer<QObject> self(&m_context);

    // The run's own counters and stop token: the job's when it runs in the background,
    // else the foreground run's.
    AgentRunContext run;
    const bool isBackground = prepareRunContext(jobID, run);
    run.projectRoot = WorkspacePath::from(projectRoot);
    // Copied out on every way out, thrown ones included: the caller's plan check reads
    // what this run did, not what the foreground shows.
    const auto copyStatsOut = qScopeGuard([&run, statsOut] {
        if (statsOut)
            *statsOut = run.stats;
    });

    const ModelProfile used = co_await answeringProfile(profile);
    const QString task = ToolCallWording::extractUserTask(userPrompt);
    // The request's reading when the run works on the request, else its task read once.
    run.reading = RequestReading::of(task, projectRoot, reading ? &*reading : nullptr);
    AIMessages conversation = co_await openingConversation(userPrompt, projectRoot, mode, jobID, run);
    if (!self)
        throw AwaitingObjectGone{};

    const int maxSteps = m_host.maxStepsForJob(jobID, mode);
    for (int step = 1; step <= maxSteps; ++step) {
        if (run.cancel.isCancelled())
            throw AgentRunCancelled{};
        announceModelStep(jobID, step, maxSteps, used, run, isBackground);

        const double timeout = m_host.stepTimeoutForJob(jobID, mode);
        ModelStepOutcome outcome
            = co_await m_modelStep->callModelWithAllModelsFallback(used, mode, conversation, timeout, task, run.cancel,
                                                                  RunRow(run.taskRow));
        if (!self)
            throw AwaitingObjectGone{};
        // A run stopped while it waited goes to its end, even when the answer made it
        // back: it starts no tool and no fallback.
        if (run.cancel.isCancelled())
            throw AgentRunCancelled{};
        if (!std::holds_alternative<AIChatResult>(outcome)) {
            const ModelFailure failure = ModelFailure::of(outcome);
            m_observer.setConnectionLine(ConnectionLine::unansweredLine(
                failure.stepTimedOut ? QStringLiteral("the step timed out") : failure.description));
            QString answer = co_await m_fallback->runLoopFallbackAfterModelFailure(
                outcome, step, timeout, userPrompt, projectRoot, jobID, attachments, inferred, run.stats, run.reading);
            co_return answer;
        }
        const AIChatResult reply = std::get<AIChatResult>(outcome);
        noteReply(reply, used, step, maxSteps);
        co_await reviewCompleteness(profile, mode, reply.content, step, run, conversation);

        const QList<RunLoopCall> calls = callsOfReply(reply, run.projectRoot, task);
        const bool anyRunnable
            = std::any_of(calls.cbegin(), calls.cend(), [](const RunLoopCall& call) { return call.problem.isEmpty(); });
        if (!calls.isEmpty() && !anyRunnable) {
            runLoopCorrect(run, step == maxSteps, conversation,
                           reply.content.isEmpty() ? ToolCallRunner::callsAsWritten(calls) : reply.content,
                           ToolCallRunner::unrunnableCallsCorrection(calls),
                           QStringLiteral("The model kept writing tool calls that could not be run: ")
                               + calls.first().problem);
            continue;
        }
        if (!calls.isEmpty()) {
            // Named first: GCC 12 destroys a temporary made inside a co_await expression twice.
            const LoopStep at{step, maxSteps, used};
            co_await runReplyCalls(calls, at, jobID, run, conversation);
            continue;
        }

        if (const std::optional<QString> answer
            = acceptTextReply(reply, task, run.projectRoot, run, step == maxSteps, profile, conversation))
            co_return *answer;
    }
    co_return QStringLiteral("Reached step limit — ask me to continue.");
}
