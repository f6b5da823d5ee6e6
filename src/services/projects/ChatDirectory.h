#pragma once

#include "models/ChatMessage.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// What the areas below the chat history (projects, request understanding, crash resume)
// read from it and ask of it. The chat history implements it and the application
// registers it in the ServiceRegistry; `ChatDirectory::registered()` answers a directory
// that holds no chats when none is registered.
class ChatDirectory {
public:
    // One folder of the sidebar's chat lists, with its chats newest first.
    struct Folder {
        struct Session {
            QString title;
            QString age; // the history's relative time of its last change ("5m")
        };
        QString projectPath;
        QString displayName;
        QList<Session> sessions;
    };

    // The newest stored chat that has messages: its messages (oldest first; empty when
    // the message file is missing, too short or undecodable) and its session's project
    // folder (empty for none).
    struct StoredChat {
        QList<ChatMessage> messages;
        QString projectPath;
    };

    virtual ~ChatDirectory() = default;

    // The project folders and the repository folders of the sidebar's lists.
    virtual QList<Folder> projectGroups() const = 0;
    virtual QList<Folder> repositoryGroups() const = 0;
    // The key under which the history files a chat of `path` (empty for none).
    virtual QString normalizedProject(const QString& path) const = 0;
    virtual std::optional<StoredChat> newestStoredChat() const = 0;
    // Forgets the project folder of every chat whose folder no longer exists.
    virtual void pruneMissingProjectPaths() = 0;

    // The registered directory, or one without chats whose project key is the
    // normalised path.
    static std::shared_ptr<ChatDirectory> registered();
};
