// The chat's project lock and the small run-state operations that the session hand-off
// relies on: stopping all work, the status after a chat is reopened and the release of
// a foreground run that was left busy.

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/ai/AgentStepTimeout.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QFileInfo>
#include <algorithm>

namespace {

bool chatProjectJobIsActive(const AgentJob& job)
{
    return job.status == JobStatus::queued || job.status == JobStatus::running;
}

// The text of the newest user message, or the empty text.
QString chatProjectLastUserText(const QList<ChatMessage>& messages)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role == ChatMessageRole::user)
            return it->text;
    }
    return QString();
}

std::optional<ChatSessionRecord> chatProjectRecord(const ChatSessionStore& store,
                                                   const std::optional<QUuid>& sessionID)
{
    if (!sessionID)
        return std::nullopt;
    for (const ChatSessionRecord& record : store.index()) {
        if (record.id == *sessionID)
            return record;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> AgentEngine::chatProjectRoot(const std::optional<QString>& fallback) const
{
    const std::optional<ChatSessionRecord> record = chatProjectRecord(sessionStore(), m_state.currentSessionID);
    std::optional<QString> base;
    if (m_state.activeChatProjectPath && !m_state.activeChatProjectPath->isEmpty()) {
        base = WorkspaceBoundaryGuard::clampChatProjectPath(m_state.activeChatProjectPath);
    } else if (record && !record->projectPath.isEmpty()) {
        base = WorkspaceBoundaryGuard::clampChatProjectPath(record->projectPath);
    } else {
        const QString key = ChatSessionStore::normalizedProject(fallback);
        if (!key.isEmpty())
            base = key;
    }

    const QString context = record ? record->title : chatProjectLastUserText(m_state.messages);
    const std::optional<QString> reconciled = ProjectNameSanitizer::reconcileProjectPath(base, context);
    if (!reconciled)
        return std::nullopt;
    const std::optional<QString> clamped = WorkspaceBoundaryGuard::clampChatProjectPath(reconciled);
    return clamped ? clamped : reconciled;
}

QString AgentEngine::chatProjectContextBlock() const
{
    const std::optional<QString> root = chatProjectRoot();
    if (!root || root->isEmpty())
        return QStringLiteral("ACTIVE CHAT PROJECT: Home (no folder locked).\n"
                              "Before editing files or running builds, confirm which project folder the user means.");
    return QStringLiteral("ACTIVE CHAT PROJECT (authoritative for this conversation — ignore misspellings of the "
                          "name):\n- Project name: ")
        + PathText::lastComponent(*root) + QStringLiteral("\n- Full path: ") + *root
        + QStringLiteral("\n- Folder on disk: ")
        + (QFileInfo::exists(*root) ? QStringLiteral("yes") : QStringLiteral("MISSING — tell the user"))
        + QStringLiteral("\nAll read_file, write_file, build_project, and open_xcode commands MUST use this path."
                         "\nNEW apps must be sibling folders under ")
        + ToolExecutor::defaultProjectsRoot()
        + QStringLiteral(" — never nested inside this folder or ~/Projects.\n"
                         "You may switch projects when the user names another DUZIVE studio project in chat.");
}

QString AgentEngine::activeChatProjectName() const
{
    const std::optional<QString>& lock = m_state.activeChatProjectPath;
    if (!lock || lock->isEmpty())
        return QStringLiteral("Home");
    return PathText::lastComponent(*lock);
}

void AgentEngine::syncActiveProjectPath(const std::optional<QString>& path)
{
    // The folder repairs of a lock (recreating a missing project, upgrading a generated
    // shell) belong to the scaffolder and are not run from here.
    const QString key = ChatSessionStore::normalizedProject(path);
    const std::optional<QString> lock = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    m_state.lastSessionProjectPath = lock;
    setActiveChatProjectPath(lock);
}

QString AgentEngine::sessionResumeStatus(const ChatSessionRecord& record) const
{
    const QString ready = QStringLiteral("Ready — press ↩ to send");
    const QString resumed = QStringLiteral("Resumed: ") + record.title;
    const QList<ChatMessage>& messages = m_state.messages;
    if (messages.isEmpty() || LocalIntentRouter::isInstantChatOnlyPublic(record.title))
        return ready;
    const auto lastUser = std::find_if(messages.crbegin(), messages.crend(),
                                       [](const ChatMessage& m) { return m.role == ChatMessageRole::user; });
    if (lastUser == messages.crend() || !LocalIntentRouter::isInstantChatOnlyPublic(lastUser->text))
        return resumed;
    const bool answered = std::any_of(messages.cbegin(), messages.cend(), [](const ChatMessage& m) {
        return m.role == ChatMessageRole::assistant && !m.text.isEmpty();
    });
    return answered ? resumed : ready;
}

void AgentEngine::clearStaleAgentWorkIfCasualSession()
{
    const QString last = chatProjectLastUserText(m_state.messages);
    const std::optional<ChatSessionRecord> record = chatProjectRecord(sessionStore(), m_state.currentSessionID);
    const bool casualSession = record && LocalIntentRouter::isInstantChatOnlyPublic(record->title);
    if (!LocalIntentRouter::isInstantChatOnlyPublic(last) && !casualSession)
        return;
    const bool jobActive = std::any_of(m_state.jobs.cbegin(), m_state.jobs.cend(), chatProjectJobIsActive);
    if (!m_state.foregroundBusy && !m_state.isRunning && m_taskManager->runningCount() < 1 && !jobActive)
        return;
    stop();
    updateStatusLine();
}

double AgentEngine::staleRunLimitSeconds(double stepTimeout)
{
    return std::max(stepTimeout + 10.0, 45.0);
}

void AgentEngine::releaseStaleAgentRunIfNeeded()
{
    const bool jobActive = std::any_of(m_state.jobs.cbegin(), m_state.jobs.cend(), chatProjectJobIsActive);
    const bool workActive = !m_state.backgroundTasks.isEmpty() || jobActive;

    if (m_state.foregroundBusy && m_state.foregroundStartedAt) {
        // A healthy local run may take up to its step time-out per step, so the limit
        // follows it instead of a fixed minute.
        const double limit = staleRunLimitSeconds(stepTimeoutSeconds(m_state.lastRunMode));
        const double age = m_state.foregroundStartedAt->msecsTo(Clock::shared().now()) / 1000.0;
        if (age > limit) {
            appendLog(QStringLiteral("⏱ Clearing stale foreground run (>%1s) — chat unlocked").arg(qint64(limit)));
            if (m_state.cancelTask) {
                m_state.cancelTask->cancel();
                m_state.cancelTask.reset();
            }
            m_state.foregroundBusy = false;
            m_state.foregroundStartedAt.reset();
            m_state.foregroundTaskID.reset();
            setIsRunning(workActive || m_taskManager->runningCount() > 0);
            setJobProgress(JobProgressSnapshot());
            setStatusLine(QStringLiteral("Ready — press ↩ to send (prior run timed out)"));
            return;
        }
    }

    if (m_state.isRunning && !m_state.foregroundBusy && !workActive && m_taskManager->runningCount() < 1) {
        setIsRunning(false);
        setJobProgress(JobProgressSnapshot());
        setStatusLine(QStringLiteral("Ready — press ↩ to send"));
    }

    const JobProgressSnapshot& progress = m_state.jobProgress;
    if (progress.fraction > 0 && progress.fraction < 1 && !progress.phase.isEmpty() && !m_state.foregroundBusy
        && !m_state.isRunning)
        setJobProgress(JobProgressSnapshot());
}
