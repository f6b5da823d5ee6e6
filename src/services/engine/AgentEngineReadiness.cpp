// "Is my project ready?" answered from the disk at once: no model, no foreground run and
// no workers. Only opening the project in Xcode runs as a short task of its own.

#include "services/engine/AgentEngine.h"

#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/SecretRedactor.h"
#include "services/projects/ProjectReadiness.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/UserInputCorrector.h"


namespace {

// Keeps the timeline entry to a short excerpt of the question.
constexpr qsizetype kReadinessActivityChars = 48;

} // namespace

// Writes the question, the trace and the assessment in one pass. A ready project that should be
// opened is handed to openReadyProjectInXcode, which then owes the reply, the timer stop and the
// push; every other case finishes all of that here.
void AgentEngine::handleProjectReadinessQuestion(const QString& prompt, const std::optional<QString>& projectRoot)
{
    using Kind = ProjectBuildStatus::Readiness::Kind;
    // An empty root counts as none, and the search then covers the general projects folder.
    const QString root = projectRoot && !projectRoot->isEmpty() ? *projectRoot : DuziveInstallLayout::projectsRoot();
    const QString lower = prompt.toLower();
    // Settled before the assessment, but it takes effect only if the project turns out to be
    // ready.
    const bool wantsOpen = LocalIntentRouter::wantsOpenInXcodeWhenReady(lower);

    // The old trace is cleared before the timer starts and new entries are added. Each path that
    // ends the question has to stop this timer.
    m_trace->clearTraceSession();
    m_trace->startThoughtHeaderTimer();
    m_trace->emitInvestigation(QStringLiteral("Checking whether the project exists and is build-ready"));
    // Only a note for the timeline: the question is judged on the words as typed.
    if (lower.contains(QLatin1String("wbe")) || lower.contains(QLatin1String("wb browser")))
        m_trace->emitDiagnosis(QStringLiteral("Typo likely — treating \"wbe\" as \"web browser\""));
    else if (UserInputCorrector::process(prompt).corrected.toLower() != Text::trimmed(prompt).toLower())
        m_trace->emitDiagnosis(QStringLiteral("Corrected typos before checking project status"));

    // Redacted before it enters the chat, because the session is saved further down.
    m_sessions.appendChatMessage(ChatMessageRole::user, SecretRedactor::redact(prompt));
    m_activity->logActivity(QStringLiteral("magnifyingglass"), QStringLiteral("Project status"),
                            Text::prefix(prompt, kReadinessActivityChars));
    m_activity->touchLiveActivity(QStringLiteral("Checking project status…"));

    // Gets the prompt as typed, not the lowered copy, which serves only the keyword checks.
    const ProjectBuildStatus::Readiness readiness = ProjectBuildStatus::assess(prompt, root);
    m_trace->emitTypedTrace(AgentTraceEventKind::grep, QStringLiteral("Scanned project folders"), root);

    const QString& name = readiness.name;
    // These cases only write the trace; the reply and the workspace changes follow below.
    switch (readiness.kind) {
    case Kind::ready:
        m_trace->emitDiagnosis(name + QStringLiteral(" is ready — Xcode project and build look good"));
        m_trace->emitNextStep(wantsOpen ? QStringLiteral("Open ") + name + QStringLiteral(" in Xcode")
                               : QStringLiteral("Tell user the project is ready"));
        break;
    case Kind::inProgress:
        m_trace->emitDiagnosis(name + QStringLiteral(" exists but still needs a build or fixes"));
        m_trace->emitNextStep(QStringLiteral("Suggest: build or fix ") + name + QStringLiteral(" — not starting Ruvev Odiz"));
        break;
    case Kind::notFound:
        m_trace->emitDiagnosis(QStringLiteral("No ") + name
                               + QStringLiteral(" folder found — won't loop Ruvev Odiz on a missing project"));
        m_trace->emitNextStep(QStringLiteral("Ask user to say **create ") + name
                              + QStringLiteral("** or pick a project from Repositories"));
        break;
    }

    // Asking to open a project that is still in progress does not start Xcode. It falls through to
    // the normal reply, which is told of the wish through wantsOpen.
    if (wantsOpen && readiness.kind == Kind::ready) {
        m_live->setStatusLine(QStringLiteral("Opening ") + name + QStringLiteral(" in Xcode…"));
        // Saved now, so the question is kept even if the engine goes away before the open returns.
        m_sessions.persistCurrentSession(root);
        openReadyProjectInXcode(readiness); // runs on by itself; it answers when the open returns
        return;
    }

    m_sessions.appendChatMessage(ChatMessageRole::assistant, ProjectBuildStatus::readinessReply(readiness, wantsOpen, std::nullopt));
    if (readiness.kind == Kind::notFound) {
        // Nothing was found, so the chat stays where it was.
        m_live->setStatusLine(QStringLiteral("Project not found"));
    } else {
        // The project was found, ready or not, so workspace and project lock both move to its
        // folder.
        if (m_workspaceActions)
            m_workspaceActions->alignWorkspaceToChat(readiness.path);
        m_sessions.projectLock().syncActiveProjectPath(readiness.path);
        m_live->setStatusLine(name + (readiness.kind == Kind::ready ? QStringLiteral(" is ready") : QStringLiteral(" in progress")));
    }
    m_trace->stopThoughtHeaderTimer();
    m_sessions.persistCurrentSession(root);
    if (m_hostServices)
        m_hostServices->schedulePush();
}

// Second half of the readiness answer. It takes the readiness by value, because the caller returns
// at the first suspension and its own copy is gone by then. The thought timer started there keeps
// running until the end of this task.
QCoro::Task<void> AgentEngine::openReadyProjectInXcode(ProjectBuildStatus::Readiness readiness)
{
    const QString path = readiness.path;
    const QString name = readiness.name;
    m_activity->touchLiveActivity(QStringLiteral("Opening ") + name + QStringLiteral(" in Xcode…"));

    const QJsonObject args{{QStringLiteral("path"), path}, {QStringLiteral("query"), name}};
    // Runs on the pool; when the engine goes meanwhile, this task ends at the await.
    const QString opened = co_await runFollowUpTool(QStringLiteral("open_xcode"), args, path);
    // The tool's text is redacted before it is used in the reply that goes into the chat.
    const QString result = SecretRedactor::redact(opened);

    m_sessions.appendChatMessage(ChatMessageRole::assistant, ProjectBuildStatus::readinessReply(readiness, true, result));
    if (m_workspaceActions)
        m_workspaceActions->alignWorkspaceToChat(path);
    // Done even when the open fails, because the project itself was found ready and stays the
    // active one.
    m_sessions.projectLock().syncActiveProjectPath(path);
    // Only the check mark counts here; a text that merely says "Opened" is reported as a failure.
    const bool ok = result.contains(QStringLiteral("✅"));
    m_live->setStatusLine(ok ? QStringLiteral("Opened ") + name + QStringLiteral(" in Xcode")
                     : QStringLiteral("Could not open in Xcode"));
    // Saved after the reply and the project switch, so both are part of the stored session.
    m_sessions.persistCurrentSession(path);
    if (ok)
        m_activity->logActivity(QStringLiteral("hammer.fill"), QStringLiteral("Opened in Xcode"), name);
    else
        m_activity->logActivity(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Open failed"), name);
    // Stops the timer that handleProjectReadinessQuestion started and left running on this path.
    m_trace->stopThoughtHeaderTimer();
    if (m_hostServices)
        m_hostServices->schedulePush();
}
