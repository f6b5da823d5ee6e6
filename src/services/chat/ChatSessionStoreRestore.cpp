// The choice of the chat to reopen at launch and when a project is opened.

#include "services/chat/ChatSessionStore.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QFileInfo>

namespace {

// A project the studio can open: something exists there and it is a project made from
// one of the app templates, holding an Xcode project or recognised as a project.
bool isOpenableProject(const QString& key)
{
    if (key.isEmpty() || ChatSessionStore::isErroneousRestoreProject(key))
        return false;
    const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(key);
    return QFileInfo::exists(path) && LocalIntentRouter::isLockableProjectFolder(path);
}

} // namespace

std::optional<ChatSessionRecord> ChatSessionStore::globalLatestSessionWithMessages() const
{
    QList<ChatSessionRecord> withMessages;
    for (const ChatSessionRecord& r : m_index) {
        if (hasMessages(r))
            withMessages.append(r);
    }
    if (withMessages.isEmpty())
        return std::nullopt;
    return ChatSessionRecord::newestFirst(withMessages).first();
}

std::optional<ChatSessionRecord> ChatSessionStore::bestSessionToRestore(
    const std::optional<QString>& projectPath) const
{
    const QString key = normalizedProject(projectPath);
    const QList<ChatSessionRecord> list = sessions(projectPath);
    const auto lastActiveID = lastActiveSessionID();
    const ChatSessionRecord* remembered = lastActiveID ? record(*lastActiveID) : nullptr;
    const auto firstWithMessages = [&]() -> std::optional<ChatSessionRecord> {
        for (const ChatSessionRecord& r : list) {
            if (hasMessages(r))
                return r;
        }
        return std::nullopt;
    };

    if (!key.isEmpty() && !list.isEmpty()) {
        // The remembered chat wins only when it belongs to the project asked for.
        if (remembered && normalizedProject(remembered->projectPath) == key)
            return *remembered;
        if (auto withMessages = firstWithMessages())
            return withMessages;
        return list.first();
    }

    // Home, no project, or a project without chats.
    if (remembered)
        return *remembered;
    if (auto withMessages = firstWithMessages())
        return withMessages;
    if (auto latest = globalLatestSessionWithMessages())
        return latest;
    if (!list.isEmpty())
        return list.first();
    if (!m_index.isEmpty())
        return ChatSessionRecord::newestFirst(m_index).first();
    return std::nullopt;
}

std::optional<QString> ChatSessionStore::bestProjectPathToRestore(
    const ChatSessionRecord& record, const std::optional<QString>& workspaceProjectPath) const
{
    const QStringList candidates{
        record.projectPath,
        lastActiveProjectPath().value_or(QString()),
        workspaceProjectPath.value_or(QString()),
    };
    for (const QString& candidate : candidates) {
        const QString key = normalizedProject(candidate);
        if (isOpenableProject(key))
            return key;
    }

    const auto latest = globalLatestSessionWithMessages();
    if (!latest)
        return std::nullopt;
    const QString key = normalizedProject(latest->projectPath);
    if (isOpenableProject(key))
        return key;
    return std::nullopt;
}
