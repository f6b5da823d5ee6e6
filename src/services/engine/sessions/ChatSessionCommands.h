#pragma once

#include <QString>
#include <optional>

class ChatSessionStore;

// What the chat panel's header and composer ask of the chat sessions: a new chat, the
// composer's "Clear Chat" and "Clear All Chats", and the store whose message file a clear
// empties. Views get this instead of the whole session controller, which also switches
// stores, restores the launch chat and deletes sessions. Main thread only.
class ChatSessionCommands {
public:
    virtual ~ChatSessionCommands() = default;

    // Saves, stops and empties the chat, then opens a new empty session for the project.
    virtual void startNewChat(const std::optional<QString>& projectPath) = 0;
    // Saves the open chat; `projectPath` absent keeps the record's project.
    virtual void persistCurrentSession(const std::optional<QString>& projectPath) = 0;
    // The project the open session was last bound to.
    virtual const std::optional<QString>& lastSessionProjectPath() const = 0;
    // Stops all work and empties the live chat; the session and its file stay.
    virtual void clearChat() = 0;
    virtual void clearAllChats() = 0;
    // The chat history the sessions are saved into.
    virtual ChatSessionStore& sessionStore() const = 0;
};
