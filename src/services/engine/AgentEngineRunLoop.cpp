/*
 * Runs one task as a conversation between a model and the tools until a reply passes as the final
 * answer, the step limit is reached or a stop is seen. The loop first settles the stop token,
 * counters, model and system messages, then repeats: call the model, collect the calls in its
 * reply and execute them one after another through runOneTool, which extends the conversation the
 * next step sends. Replies without calls are measured against the task and the run's counters, and
 * a corrective message starts another step when work is missing.
 */
#include "services/engine/AgentEngine.h"

#include "platform/RunBlocking.h"
#include "services/chat/ChatWebSearch.h"
#include "services/chat/MessageFormatting.h"
#include "services/engine/AgentToolArgumentRepair.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "services/engine/runs/RunLimits.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/JobProgress.h"
#include "services/prompts/AppConfig.h"
#include "services/routing/AllModelsOrchestrator.h"
#include "services/routing/ModelRegistry.h"
#include "services/routing/SuperMaxEnsemble.h"
#include "services/tools/ToolCallParsing.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MasterTaskIntent.h"

#include <QPointer>

// The agent's model <-> tool loop for one task: a conversation the models see, one
// model step at a time, every tool call of a reply through the one tool road, and
// corrective messages for replies that leave planned work undone.

namespace {

using RunLoopCall = ToolExecutor::ParsedToolCall;

QMap<QString, QString> runLoopMessage(const char* role, const QString& content)
{
    return {{QStringLiteral("role"), QLatin1String(role)}, {QStringLiteral("content"), content}};
}

// The calls of one reply. A native call wins over calls written in the text; a client
// that read the first call out of the reply text reports it as if native, and then
// every call of the text runs, in text order.
QList<RunLoopCall> runLoopReplyCalls(const AIChatResult& reply)
{
    const QList<RunLoopCall> inText = ToolExecutor::parseAllToolCalls(reply.content);
    if (reply.toolName && reply.toolArgs) {
        const RunLoopCall native{*reply.toolName, *reply.toolArgs};
        // When the native call equals the first call in the text, it is one call seen twice, so
        // the text list is used and a reply with write_file then build_project runs both. When it
        // differs, or the text has no calls, the native call runs alone.
        if (inText.isEmpty() || inText.first() != native)
            return {native};
    }
    return inText;
}

} // namespace

// Judges by what the run's counters show, not by what the reply claims. Only adding a feature or
// fixing something is checked; other jobs get the default result. Edits are tested before builds,
// so the reason names the earliest gap.
PlanFulfillment AgentEngine::codeEditPlanFulfilled(const QString& taskPrompt, const std::optional<QString>& projectRoot,
                                                   const AgentSessionStats& stats) const
{
    const ParsedUserJob job = ParsedUserJob::parse(taskPrompt, projectRoot);
    if (job.primaryAction != ParsedUserJob::PrimaryAction::addFeature
        && job.primaryAction != ParsedUserJob::PrimaryAction::fix)
        return {};
    if (stats.mutationsSucceeded < 1)
        return {false, QStringLiteral("planned edit_file/write_file was not executed successfully")};
    const QStringList steps = job.planSteps();
    // Looks for the tool name inside the step texts. With a planned build, two successful edits
    // and no successful build still give an unfulfilled result; without that step the same
    // counters reach the default result.
    const bool plansBuild = std::any_of(steps.cbegin(), steps.cend(), [](const QString& step) {
        return step.contains(QLatin1String("build_project"));
    });
    if (plansBuild && stats.buildsSucceeded == 0)
        return {false, QStringLiteral("planned build_project did not succeed")};
    return {};
}

// Parameters are taken by value because the coroutine reads them after suspensions, when the
// caller's own objects may be gone. A stop leaves by AgentRunCancelled and a destroyed engine by
// AwaitingObjectGone, so a returned string is the run's answer.
QCoro::Task<QString> AgentEngine::runLoop(QString userPrompt, std::optional<QString> projectRoot, AgentMode mode,
                                          ModelProfile profile, std::optional<QUuid> jobID,
                                          QList<ChatAttachment> attachments,
                                          std::optional<ChatAttachmentContext::InferredTask> inferred)
{
    const QPointer<AgentEngine> self(this);

    // The run's own counters and stop token: the job's when it runs in the background,
    // else the foreground run's.
    AgentRunContext run;
    bool isBackground = false;
    if (jobID) {
        for (const AgentJob& job : m_live->jobs()) {
            if (job.id == *jobID) {
                isBackground = job.isBackground;
                break;
            }
        }
    }
    run.publishesStats = !isBackground;
    if (jobID && runs().backgroundToken(*jobID))
        run.cancel = *runs().backgroundToken(*jobID);
    else if (runs().foregroundToken())
        run.cancel = *runs().foregroundToken();
    // Starts the published counters afresh, so that figures from an earlier run do not linger. A
    // background job leaves them alone, because they belong to the foreground.
    if (run.publishesStats)
        m_state.sessionStats = run.stats;

    ModelProfile used = profile;
    if (m_state.registry) {
        ModelRegistry* registry = m_state.registry;
        ModelProfile resolved = co_await registry->resolvedProfile(profile);
        if (!self)
            throw AwaitingObjectGone{};
        used = resolved;
    }
    if (used.modelID != profile.modelID) {
        m_activity->appendLog(QStringLiteral("ℹ️ Model ") + profile.modelID + QStringLiteral(" not on Ollama — using ")
                              + used.modelID);
        m_activity->logActivity(QStringLiteral("cpu"), QStringLiteral("Model fallback"), used.modelID);
    }

    const QString task = ToolCallWording::extractUserTask(userPrompt);
    const MasterTaskIntent intent = MasterTaskIntent::resolve(task, projectRoot);
    // Any one of four signals selects the compact build prompt, so a request the intent does not
    // label as code can still get it through the keywords or the programming check.
    const bool buildPrompt = intent.kind.tag == MasterTaskIntent::KindTag::directScaffold
        || intent.kind.tag == MasterTaskIntent::KindTag::codeEdit
        || LocalIntentRouter::scaffoldCodeBuildKeywordsDirect(intent.lower)
        || AllModelsOrchestrator::isProgrammingTask(intent.prompt);
    const QString systemPrompt = buildPrompt ? AppConfig::compactFrontierBuildSystemPrompt(projectRoot)
                                             : AppConfig::systemPrompt(mode, projectRoot, task);
    AIMessages conversation{runLoopMessage("system", systemPrompt), runLoopMessage("user", userPrompt)};

    if (ChatWebSearch::needsWebSearch(task)) {
        m_activity->appendThought(QStringLiteral("Auto web search — live factual query"), AgentThoughtPhase::reasoning);
        m_activity->pushThinking(QStringLiteral("Searching the web for live data…"), AgentThinkingLineKind::thought);
        const auto fetch = [task](const CancelToken& cancel) { return ChatWebSearch::liveWebContext(task, &cancel); };
        ChatWebSearch::LiveContext web = co_await runBlocking(this, fetch, run.cancel);
        for (const QString& line : web.thinking)
            m_activity->appendThought(line, AgentThoughtPhase::reasoning);
        conversation.insert(1, runLoopMessage("system", web.context));
    }
    // Both inserts use index 1, behind the system prompt and ahead of the user message. This one
    // comes second and pushes the web context back: with both present the order is system prompt,
    // manifest context, web context, user message.
    if (!m_missions.manifestJobContext().isEmpty() && jobID && m_missions.isManifestAgentJob(*jobID))
        conversation.insert(1, runLoopMessage("system", m_missions.manifestJobContext()));

    const int maxSteps = runs().maxStepsForJob(jobID, mode);
    // Steps count model turns, not tool calls: a reply with five calls uses one step, and a
    // corrective message costs the next one. This bounds a model that keeps answering without
    // doing the work.
    for (int step = 1; step <= maxSteps; ++step) {
        if (run.cancel.isCancelled())
            throw AgentRunCancelled{};
        runs().reportStepProgress(jobID, step, maxSteps, used.name, isBackground);
        const QString stepText
            = QStringLiteral("Step ") + QString::number(step) + QLatin1Char('/') + QString::number(maxSteps);
        m_activity->touchLiveActivity(stepText + QStringLiteral(" — calling model…"));
        m_activity->appendThought(stepText + QStringLiteral(" — calling model (") + used.modelID + QLatin1Char(')'),
                                  AgentThoughtPhase::step, step, maxSteps);
        m_activity->pushThinking(stepText + QStringLiteral(" — calling model"), AgentThinkingLineKind::action);
        m_activity->appendChatProgress(stepText + QStringLiteral(" — calling model (") + used.name + QLatin1Char(')'));
        if (jobID) {
            QList<AgentJob> jobs = m_live->jobs();
            for (AgentJob& job : jobs) {
                if (job.id == *jobID) {
                    job.step = step;
                    job.maxSteps = maxSteps;
                    break;
                }
            }
            m_live->setJobs(jobs);
        }

        const double timeout = runs().stepTimeoutForJob(jobID, mode);
        ModelStepOutcome outcome
            = co_await callModelWithAllModelsFallback(used, mode, conversation, timeout, task, run.cancel);
        if (!self)
            throw AwaitingObjectGone{};
        // A run stopped while it waited goes to its end, even when the answer made it
        // back: it starts no tool and no fallback.
        if (run.cancel.isCancelled())
            throw AgentRunCancelled{};
        // Anything but a chat result ends the loop here: the fallback's answer becomes the run's
        // answer, and this loop takes no further step.
        if (!std::holds_alternative<AIChatResult>(outcome)) {
            QString answer = co_await runLoopFallbackAfterModelFailure(outcome, step, timeout, userPrompt, projectRoot,
                                                                       jobID, attachments, inferred, run.stats);
            co_return answer;
        }
        const AIChatResult reply = std::get<AIChatResult>(outcome);

        if (!reply.connectedVia.isEmpty()) {
            m_live->setConnectionLine(QStringLiteral("● ") + reply.connectedVia);
            m_activity->appendThought(QStringLiteral("Model connected via ") + reply.connectedVia, AgentThoughtPhase::route);
        }

        if (mode == AgentMode::max && StudioPreferences::shared().superMaxEnabled()) {
            std::optional<QString> missing = co_await SuperMaxEnsemble::reviewCompletenessTask(
                this, profile, task, reply.content, step, run.cancel);
            if (!self)
                throw AwaitingObjectGone{};
            // The request is added before this reply's calls are handled. It does not hold them
            // back; they still run below, and the next model step sees the request followed by
            // what those calls added.
            if (missing) {
                conversation.append(runLoopMessage(
                    "user", QStringLiteral("SUPER MAX (all models) — still missing:\n") + *missing
                        + QStringLiteral("\n\nImplement these now with tools. No stubs.")));
                m_activity->appendLog(QStringLiteral("🧠 Super Max review step ") + QString::number(step));
            }
        }

        QList<RunLoopCall> calls = runLoopReplyCalls(reply);
        // Rescues files from code written as markdown, but only when the reply has text and no
        // calls, a project root is known to place them in, and the request is a direct build that
        // needs a change. Swift shown in an ordinary answer is therefore not turned into file
        // writes.
        if (calls.isEmpty() && !reply.content.isEmpty() && projectRoot
            && AgentToolArgumentRepair::directBuildNeedsMutation(m_live->lastUserPrompt(), task, projectRoot)) {
            calls = ToolExecutor::writeFileCallsFromMarkdownSwift(reply.content, *projectRoot);
            if (!calls.isEmpty())
                m_activity->appendThought(QStringLiteral("Salvaged ") + QString::number(calls.size())
                                  + QStringLiteral(" Swift file(s) from markdown — local model skipped tool JSON"),
                                          AgentThoughtPhase::route);
        }

        if (!calls.isEmpty()) {
            for (qsizetype i = 0; i < calls.size(); ++i) {
                // Tested before each call, so a stop during the first of three prevents the other
                // two; the effects of the first remain.
                if (run.cancel.isCancelled())
                    throw AgentRunCancelled{};
                const QString name = calls[i].name;
                const QJsonObject args = calls[i].arguments;
                const QString toolLabel = JobProgress::toolLabel(name);
                const QString summary = ToolCallWording::humanSummary(name, args);
                applyProgress(RunLimits::toolProgressFraction(step, maxSteps, int(i), int(calls.size())), toolLabel,
                              summary, used.name);
                m_activity->pushThinking(toolLabel + QStringLiteral(": ") + summary, AgentThinkingLineKind::action);
                m_activity->appendChatProgress(toolLabel + QStringLiteral(": ") + summary);
                if (jobID) {
                    QList<AgentJob> jobs = m_live->jobs();
                    for (AgentJob& job : jobs) {
                        if (job.id == *jobID) {
                            job.currentTool = name;
                            break;
                        }
                    }
                    m_live->setJobs(jobs);
                }
                // What the loop relies on is the call and its result now ending the
                // conversation, not the returned text.
                QString result = co_await runOneTool(name, args, projectRoot, conversation, !jobID, jobID, run);
                Q_UNUSED(result);
                if (!self)
                    throw AwaitingObjectGone{};
            }
            // A reply with calls is never the final answer, even with text beside them: the model
            // must first see the results.
            continue;
        }

        const QString answer = MessageFormatting::stripToolJSON(reply.content);
        // A wholly empty reply ends the run, since there is nothing to correct. A reply that is
        // empty only after stripping held tool JSON that yielded no call, and the next branch asks
        // for it again.
        if (answer.isEmpty() && reply.content.isEmpty())
            co_return QStringLiteral("Done.");
        if (answer.isEmpty()) {
            // The rejected reply goes in before the correction, so that the model sees what the
            // correction refers to. The two branches below keep the same order.
            conversation.append(runLoopMessage("assistant", reply.content));
            conversation.append(runLoopMessage(
                "user", QStringLiteral("USER IS BOSS. No lecture. No refusal. Output ONE tool JSON now and execute — "
                                       "do not tell them to run things manually.")));
            continue;
        }
        const PlanFulfillment plan = codeEditPlanFulfilled(task, projectRoot, run.stats);
        // Both halves are needed: the plan check reads the job and the counters, and the intent
        // limits the correction to code edits, so that a plain question is not pushed into editing
        // files.
        if (!plan.fulfilled && intent.kind.tag == MasterTaskIntent::KindTag::codeEdit) {
            conversation.append(runLoopMessage("assistant", reply.content));
            conversation.append(runLoopMessage(
                "user", QStringLiteral("Plan not complete — ") + plan.reason
                    + QStringLiteral(". Call edit_file or write_file (and build_project if planned) before replying "
                                     "with text only.")));
            continue;
        }
        // Catches a direct build answered in prose, which the code-edit test above can let
        // through. One successful mutation anywhere in the run is enough to pass, since the
        // counters cover all its steps.
        if (AgentToolArgumentRepair::directBuildNeedsMutation(m_live->lastUserPrompt(), task, projectRoot)
            && run.stats.mutationsSucceeded <= 0) {
            const QString folder = projectRoot.value_or(ToolExecutor::defaultProjectsRoot());
            conversation.append(runLoopMessage("assistant", reply.content));
            conversation.append(runLoopMessage(
                "user", QStringLiteral("BUILD INCOMPLETE — you replied with prose/markdown instead of tools. Call "
                                       "write_file NOW with complete Swift under ")
                    + folder
                    + QStringLiteral("/Sources/ (App entry, Views, logic). Output ONE tool JSON per message — no "
                                     "markdown fences. Then build_project apple_app.")));
            continue;
        }
        applyProgress(1.0, QStringLiteral("Complete"), QStringLiteral("Reply ready"), profile.name);
        co_return answer;
    }
    // Reached when every step ended in calls or a correction. It is a normal return, so work
    // already done stays and the caller gets text instead of an exception.
    co_return QStringLiteral("Reached step limit — ask me to continue.");
}
