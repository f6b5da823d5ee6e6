#pragma once

#include "services/engine/sessions/ChatSessionCommands.h"

#include <QUuid>

// What the views that list the stored chats ask of the sessions besides the chat panel's
// commands: open a stored chat, delete one, and the open chat's title. Main thread only.
class ChatHistoryCommands : public ChatSessionCommands {
public:
    // Opens a stored session (saving the open one first).
    virtual void loadChatSession(const QUuid& sessionID, const std::optional<QString>& projectPath) = 0;
    // Deletes a session; deleting the open one opens the next of its project, else the
    // first of all, else a new chat.
    virtual void deleteChatSession(const QUuid& sessionID) = 0;
    // The title of the open session's record; "New chat" without one.
    virtual QString currentSessionTitle() const = 0;
};
