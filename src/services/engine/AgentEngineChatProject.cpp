// The chat's project lock and stopping all work, which the session hand-off relies on.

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
