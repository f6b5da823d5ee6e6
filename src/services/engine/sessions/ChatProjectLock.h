#pragma once

#include <QString>
#include <optional>

class ActivityRecorder;
class ChatRows;
class ChatSessionController;
class EngineWorkspaceActions;
class LiveState;
class RunStatusLine;

// The chat's project lock: the one folder a conversation is bound to, the folder and
// prompt block derived from it, and moving the conversation to another project. The
// lock itself is the engine's published activeChatProjectPath, written through its
// setter. Main thread only.
class ChatProjectLock {
public:
    // `workspaceActions` may be null (nothing to ask) and must outlive the lock.
    ChatProjectLock(LiveState& live, ChatRows& rows, ActivityRecorder& activity, RunStatusLine& statusLine,
                    EngineWorkspaceActions* workspaceActions, ChatSessionController& sessions);
    ChatProjectLock(const ChatProjectLock&) = delete;
    ChatProjectLock& operator=(const ChatProjectLock&) = delete;

    // The folder the chat works in: the lock, else the session's project, else the
    // fallback; kept inside the workspace. Absent when none applies.
    std::optional<QString> chatProjectRoot(const std::optional<QString>& fallback = std::nullopt) const;
    // Locks the chat to the normalised project, or unlocks it for an empty or outside
    // path, and remembers it as the open session's project. The locked folder is
    // repaired afterwards on the pool: a missing project is recreated, a generated shell
    // upgraded; the lock does not wait for either.
    void syncActiveProjectPath(const std::optional<QString>& path);
    // "Home" without a project, else the lock's last path component.
    QString activeChatProjectName() const;
    // The "ACTIVE CHAT PROJECT" block for prompts.
    QString chatProjectContextBlock() const;
    // Moves the chat to the project at `path` (a new chat or its latest conversation);
    // true when it moved. Refuses, with a note in the chat, a folder outside the
    // workspace and (when announcing) a folder that is no openable project.
    bool switchChatToProject(const QString& path, const std::optional<QString>& userPrompt, bool newChat,
                             bool announceInChat);

private:
    // The text of the newest user row of the chat, or the empty text.
    QString newestUserMessageText() const;

    LiveState& m_live;
    ChatRows& m_rows;
    ActivityRecorder& m_activity;
    RunStatusLine& m_statusLine;
    EngineWorkspaceActions* const m_workspaceActions;
    ChatSessionController& m_sessions;
};
