/*
 * Answers a question about a project's state by assessing the folders on disk and turning the
 * verdict into trace steps, a chat reply and a status line. The handler records the question, gets
 * one readiness value and passes it to the helpers, so the trace and the answer rest on the same
 * scan. It then takes one of two endings: an immediate answer, or a coroutine that opens the
 * project and answers after its await. The handler starts the thought timer and each ending stops
 * it, so a new ending has to do the same.
 */
#include "services/engine/entry/ReadinessAnswer.h"

#include "platform/Text.h"
#include "services/engine/common/EngineHostServices.h"
#include "services/engine/common/EngineWorkspaceActions.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ReasoningTrace.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/SecretRedactor.h"
#include "services/projects/ProjectReadiness.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/UserInputCorrector.h"
#include "services/engine/loop/PostBuildRepairs.h"
#include "services/engine/runs/RunFlows.h"

namespace {

// Bounds only the detail of the activity entry; the chat message and the assessment take the full
// prompt.
constexpr qsizetype kReadinessActivityChars = 48;

} // namespace

ReadinessAnswer::ReadinessAnswer(ActivityRecorder& activity, ReasoningTrace& trace, RunStatusLine& statusLine,
                                 ChatSessionController& sessions, RunFlows& runs, PostBuildRepairs& postBuild,
                                 EngineWorkspaceActions* workspaceActions, EngineHostServices* hostServices)
    : m_activity(activity)
    , m_trace(trace)
    , m_statusLine(statusLine)
    , m_sessions(sessions)
    , m_runs(runs)
    , m_postBuild(postBuild)
    , m_workspaceActions(workspaceActions)
    , m_hostServices(hostServices)
{
}

void ReadinessAnswer::handleProjectReadinessQuestion(const QString& prompt, const std::optional<QString>& projectRoot)
{
    using Kind = ProjectBuildStatus::Readiness::Kind;
    // An empty string counts as no root: both nullopt and "" give the projects folder, while a
    // non-empty path is used unchanged.
    const QString root = projectRoot && !projectRoot->isEmpty() ? *projectRoot : DuziveInstallLayout::projectsRoot();
    const QString lower = prompt.toLower();
    const bool wantsOpen = LocalIntentRouter::wantsOpenInXcodeWhenReady(lower);
    ReasoningTrace& trace = m_trace;

    // Clearing comes before the first emit, because a later clear would drop this question's own
    // steps.
    trace.clearTraceSession();
    trace.startThoughtHeaderTimer();
    trace.emitInvestigation(QStringLiteral("Checking whether the project exists and is build-ready"));
    // Only a note for the timeline: the question is judged on the words as typed.
    if (lower.contains(QLatin1String("wbe")) || lower.contains(QLatin1String("wb browser")))
        trace.emitDiagnosis(QStringLiteral("Typo likely — treating \"wbe\" as \"web browser\""));
    else if (UserInputCorrector::process(prompt).corrected.toLower() != Text::trimmed(prompt).toLower())
        trace.emitDiagnosis(QStringLiteral("Corrected typos before checking project status"));

    // The question is appended before either ending runs, so it stands above its answer in the
    // chat.
    m_sessions.appendChatMessage(ChatMessageRole::user, SecretRedactor::redact(prompt));
    m_activity.logActivity(QStringLiteral("magnifyingglass"), QStringLiteral("Project status"),
                                    Text::prefix(prompt, kReadinessActivityChars));
    m_activity.touchLiveActivity(QStringLiteral("Checking project status…"));

    const ProjectBuildStatus::Readiness readiness = ProjectBuildStatus::assess(prompt, root);
    trace.emitTypedTrace(AgentTraceEventKind::grep, QStringLiteral("Scanned project folders"), root);
    traceVerdict(readiness, wantsOpen);

    // Both conditions are needed. A request to open a project that is still in progress goes on to
    // answerFromDisk with wantsOpen true, so the reply can take the unmet wish into account, and
    // nothing is opened.
    if (wantsOpen && readiness.kind == Kind::ready) {
        m_statusLine.post(StatusSource::request, QStringLiteral("Opening ") + readiness.name + QStringLiteral(" in Xcode…"), StatusKind::progress);
        m_sessions.persistCurrentSession(root);
        // Runs on, kept by the runs; it answers when the open returns.
        m_runs.startTask(RunTaskKind::followUp, std::nullopt, nullptr, openReadyProjectInXcode(readiness));
        // The timer is left running here because the coroutine stops it after its answer.
        return;
    }
    answerFromDisk(readiness, wantsOpen, root);
}

// Only the ready case looks at wantsOpen; for the other two kinds the next step is the same
// whether or not opening was asked for.
void ReadinessAnswer::traceVerdict(const ProjectBuildStatus::Readiness& readiness, bool wantsOpen)
{
    using Kind = ProjectBuildStatus::Readiness::Kind;
    ReasoningTrace& trace = m_trace;
    const QString& name = readiness.name;
    switch (readiness.kind) {
    case Kind::ready:
        trace.emitDiagnosis(name + QStringLiteral(" is ready — Xcode project and build look good"));
        trace.emitNextStep(wantsOpen ? QStringLiteral("Open ") + name + QStringLiteral(" in Xcode")
                                     : QStringLiteral("Tell user the project is ready"));
        break;
    case Kind::inProgress:
        trace.emitDiagnosis(name + QStringLiteral(" exists but still needs a build or fixes"));
        trace.emitNextStep(QStringLiteral("Suggest: build or fix ") + name
                           + QStringLiteral(" — not starting Ruvev Odiz"));
        break;
    case Kind::notFound:
        trace.emitDiagnosis(QStringLiteral("No ") + name
                            + QStringLiteral(" folder found — won't loop Ruvev Odiz on a missing project"));
        trace.emitNextStep(QStringLiteral("Ask user to say **create ") + name
                           + QStringLiteral("** or pick a project from Repositories"));
        break;
    }
}

void ReadinessAnswer::answerFromDisk(const ProjectBuildStatus::Readiness& readiness, bool wantsOpen,
                                     const QString& root)
{
    using Kind = ProjectBuildStatus::Readiness::Kind;
    // The nullopt stands for the absent tool result, since nothing was opened on this path;
    // openReadyProjectInXcode passes the tool's text instead.
    m_sessions.appendAppMessage(
        ProjectBuildStatus::readinessReply(readiness, wantsOpen, std::nullopt));
    if (readiness.kind == Kind::notFound) {
        // Nothing was found, so the chat stays where it was.
        m_statusLine.post(StatusSource::request, QStringLiteral("Project not found"), StatusKind::failed);
    } else {
        if (EngineWorkspaceActions* actions = m_workspaceActions)
            actions->alignWorkspaceToChat(readiness.path);
        // Outside the null check on purpose: the project lock follows the found project even when
        // there are no workspace actions.
        m_sessions.projectLock().syncActiveProjectPath(readiness.path);
        m_statusLine.post(StatusSource::request,
                          readiness.name
                              + (readiness.kind == Kind::ready ? QStringLiteral(" is ready") : QStringLiteral(" in progress")), StatusKind::done);
    }
    m_trace.stopThoughtHeaderTimer();
    // Saved after the reply and the lock change, so that both come before the save.
    m_sessions.persistCurrentSession(root);
    if (EngineHostServices* host = m_hostServices)
        host->schedulePush();
}

// The verdict is taken by value because the handler's local is gone once it returns, while this
// coroutine may still be suspended; a reference would dangle after the await.
QCoro::Task<void> ReadinessAnswer::openReadyProjectInXcode(ProjectBuildStatus::Readiness readiness)
{
    const QString path = readiness.path;
    const QString name = readiness.name;
    // A QCoro task starts when it is called, so this line runs inside the handler, before
    // startTask receives the task.
    m_activity.touchLiveActivity(QStringLiteral("Opening ") + name + QStringLiteral(" in Xcode…"));

    const QJsonObject args{{QStringLiteral("path"), path}, {QStringLiteral("query"), name}};
    // Runs on the pool, guarded by the engine that owns this part: when the engine goes
    // meanwhile, this task ends at the await and touches nothing of either.
    const ToolResult opened
        = co_await m_postBuild.runFollowUpTool(QString(ProjectTools::openXcode), args, path);
    // The tool's output is redacted before it becomes part of the chat reply.
    const QString result = SecretRedactor::redact(opened.text);

    m_sessions.appendAppMessage(
        ProjectBuildStatus::readinessReply(readiness, true, result));
    if (EngineWorkspaceActions* actions = m_workspaceActions)
        actions->alignWorkspaceToChat(path);
    // Reached whether or not the open succeeded: the project was found ready, so the chat moves to
    // it even after a failed open. The outcome changes only the reply, the status line and the
    // activity entry.
    m_sessions.projectLock().syncActiveProjectPath(path);
    const bool ok = opened.ok;
    m_statusLine.post(StatusSource::request,
                      ok ? QStringLiteral("Opened ") + name + QStringLiteral(" in Xcode") : QStringLiteral("Could not open in Xcode"),
                      ok ? StatusKind::done : StatusKind::failed);
    m_sessions.persistCurrentSession(path);
    if (ok)
        m_activity.logActivity(QStringLiteral("hammer.fill"), QStringLiteral("Opened in Xcode"), name);
    else
        m_activity.logActivity(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Open failed"),
                                        name);
    // Ends the timer started in handleProjectReadinessQuestion, after success and failure alike.
    m_trace.stopThoughtHeaderTimer();
    if (EngineHostServices* host = m_hostServices)
        host->schedulePush();
}
