#pragma once

#include "services/projects/ChatDirectory.h"

class ChatSessionStore;

// The chat directory over a ChatSessionStore (the shared one unless given) and its
// message files.
class ChatSessionDirectory final : public ChatDirectory {
public:
    ChatSessionDirectory();
    // `store` must outlive the directory.
    explicit ChatSessionDirectory(ChatSessionStore& store);

    QList<Folder> projectGroups() const override;
    QList<Folder> repositoryGroups() const override;
    QString normalizedProject(const QString& path) const override;
    std::optional<StoredChat> newestStoredChat() const override;
    void pruneMissingProjectPaths() override;

private:
    ChatSessionStore& m_store;
};
