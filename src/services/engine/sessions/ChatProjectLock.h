#pragma once

#include <QList>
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

    // While one is held, chatProjectRoot is worked out once for each lock, session record,
    // chat title and fallback it meets: the request entry holds one over a request, whose
    // checks, preparation and project block each ask for the folder, and whose answer only a
    // change of one of those (a new session, a switch of project) can move. The folder is
    // worked out afresh again once the last one is gone.
    class RequestScope {
    public:
        explicit RequestScope(const ChatProjectLock& lock);
        ~RequestScope();
        RequestScope(const RequestScope&) = delete;
        RequestScope& operator=(const RequestScope&) = delete;

    private:
        const ChatProjectLock& m_lock;
    };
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
    // What chatProjectRoot is worked out from.
    struct RootInputs {
        std::optional<QString> lock;
        std::optional<QString> recordPath;
        QString context;
        std::optional<QString> fallback;
        bool operator==(const RootInputs&) const = default;
    };
    struct WorkedOutRoot {
        RootInputs inputs;
        std::optional<QString> root;
    };
    // The text of the newest user row of the chat, or the empty text.
    QString newestUserMessageText() const;
    // The chat's folder for `inputs`: the lock, else the record's project, else the fallback,
    // reconciled with the context and kept inside the workspace.
    static std::optional<QString> workOutRoot(const RootInputs& inputs);

    LiveState& m_live;
    ChatRows& m_rows;
    ActivityRecorder& m_activity;
    RunStatusLine& m_statusLine;
    EngineWorkspaceActions* const m_workspaceActions;
    ChatSessionController& m_sessions;
    // The scopes held now, and the folders worked out under them.
    mutable int m_requestScopes = 0;
    mutable QList<WorkedOutRoot> m_workedOut;
};
