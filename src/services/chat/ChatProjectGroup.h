#pragma once

#include <QList>
#include <QString>

#include "services/chat/ChatSessionRecord.h"

// The chat sessions of one project folder (or of Home, the empty key), newest first,
// as the chats sidebar lists them.
struct ChatProjectGroup {
    QString projectPath;
    QString displayName;
    QList<ChatSessionRecord> sessions;

    // The key, or "__home__" for the chats without a project.
    QString id() const;

    bool operator==(const ChatProjectGroup&) const = default;
};
