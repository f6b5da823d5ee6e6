#pragma once

#include <QList>
#include <QString>
#include <functional>

// Keyword tests that belong to areas above request understanding (the chat's learned
// patterns). Those areas install them at start-up; a test not installed answers false,
// so the rules fall through to their next step.
namespace UnderstandingHooks {

using TextTest = std::function<bool(const QString&)>;

struct Tests {
    TextTest learnedConversationOnly; // ChatSelfLearnStore, on the trimmed prompt
};

// What the SSH host profile file says about a host.
struct SSHHostDefaults {
    QString user;
    QString identityFile; // empty without one
};

// One folder of the chat store's sidebar lists, with its chats newest first.
struct ChatFolder {
    struct Session {
        QString title;
        QString age; // the store's relative time of its last change ("5m")
    };
    QString projectPath;
    QString displayName;
    QList<Session> sessions;
};

// Lookups in areas above request understanding (the developer tools, the chat store),
// installed the same way. Not installed: a host has no profile, the chat store has no
// folders, and a chat project key is the normalised path.
struct Lookups {
    std::function<SSHHostDefaults(const QString& host)> sshHostDefaults; // SSHHostRegistry::resolve
    std::function<QList<ChatFolder>()> chatProjectGroups;                // ChatSessionStore::projectGroups
    std::function<QList<ChatFolder>()> chatRepositoryGroups;             // ChatSessionStore::repositoryGroups
    std::function<QString(const QString& path)> normalizedChatProject;   // ChatSessionStore::normalizedProject
};
Lookups& lookups();
SSHHostDefaults sshHostDefaults(const QString& host);
QList<ChatFolder> chatProjectGroups();
QList<ChatFolder> chatRepositoryGroups();
QString normalizedChatProject(const QString& path);

// Installed once before the first request; read from any thread afterwards.
Tests& tests();

bool learnedConversationOnly(const QString& prompt);

} // namespace UnderstandingHooks
