/*
 * Answers questions about stored chats by reshaping what a ChatSessionStore and the message files
 * hold. Both folder listings go through one helper and differ only in the grouping the store
 * applies. Nothing is cached here, so each call asks the store again.
 */
#include "services/chat/ChatSessionDirectory.h"

#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"

namespace {

QList<ChatDirectory::Folder> directoryFolders(const QList<ChatProjectGroup>& groups)
{
    QList<ChatDirectory::Folder> folders;
    for (const ChatProjectGroup& group : groups) {
        ChatDirectory::Folder folder{group.projectPath, group.displayName, {}};
        // The time is made relative while the listing is built, so a listing that is kept does not
        // age by itself.
        for (const ChatSessionRecord& session : group.sessions)
            folder.sessions.append({session.title, ChatSessionStore::relativeTime(session.updatedAt)});
        folders.append(folder);
    }
    return folders;
}

} // namespace

ChatSessionDirectory::ChatSessionDirectory()
    : m_store(ChatSessionStore::shared())
{
}

ChatSessionDirectory::ChatSessionDirectory(ChatSessionStore& store)
    : m_store(store)
{
}

QList<ChatDirectory::Folder> ChatSessionDirectory::projectGroups() const
{
    return directoryFolders(m_store.projectGroups());
}

QList<ChatDirectory::Folder> ChatSessionDirectory::repositoryGroups() const
{
    return directoryFolders(m_store.repositoryGroups());
}

QString ChatSessionDirectory::normalizedProject(const QString& path) const
{
    // Called on the class, so the result does not depend on which store this directory was given.
    return ChatSessionStore::normalizedProject(path);
}

std::optional<ChatDirectory::StoredChat> ChatSessionDirectory::newestStoredChat() const
{
    const std::optional<ChatSessionRecord> record = m_store.globalLatestSessionWithMessages();
    if (!record)
        return std::nullopt;
    StoredChat chat;
    // Set before the file is looked at: a chat whose file is gone still names its project, with an
    // empty message list.
    chat.projectPath = record->projectPath;
    // The file may have gone or shrunk to "[]" since the index was read; a file that no
    // longer decodes counts as a chat without messages.
    if (ChatSessionFiles::hasMessages(record->id))
        chat.messages = ChatSessionCodec::restore(ChatSessionFiles::readMessages(record->id).value_or(QList<StoredChatMessage>()));
    return chat;
}

void ChatSessionDirectory::pruneMissingProjectPaths()
{
    // The number pruned does not matter to the project registry.
    (void)m_store.pruneMissingProjectPaths();
}
