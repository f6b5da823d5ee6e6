#pragma once

#include "services/engine/sessions/ChatHistoryCommands.h"
#include "services/engine/sessions/ChatProjectLock.h"

#include "models/ChatMessage.h"
#include "services/chat/ChatSessionRecord.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class ActivityRecorder;
class ChatPanelActions;
class ChatRows;
class ChatSessionStore;
class EngineHostServices;
class EngineWorkspaceActions;
class LiveState;
class MissionCoordinator;
class MissionProgress;
class QObject;
class SessionRuns;
class RunStatusLine;
struct ToolResult;

// The chat's sessions: the hand-off between the live chat and the stored chat history
// (saving, opening, switching, rotating and deleting sessions, the launch restore), the
// push of a saved chat, and the chat's project lock. The transcript, the open session's
// id and the lock stay published values of the engine and change through its setters.
// Main thread only.
class ChatSessionController final : public ChatHistoryCommands {
public:
    // The engine's parts the sessions read and write; each must outlive the controller.
    struct Siblings {
        LiveState& live;
        ChatRows& rows;
        ActivityRecorder& activity;
        RunStatusLine& statusLine;
        ChatPanelActions& chatPanel;
        MissionCoordinator& missions;
        MissionProgress& missionProgress;
        // Stop, the watchdogs, the session counters and the tasks that run on by themselves.
        SessionRuns& runs;
        // What the engine asks of the workspace and of the application; either may be null.
        EngineWorkspaceActions* workspaceActions;
        EngineHostServices* hostServices;
        // The owner whose end ends the work the controller hands to the pool or the
        // event loop.
        QObject& context;
    };

    explicit ChatSessionController(const Siblings& siblings);
    ChatSessionController(const ChatSessionController&) = delete;
    ChatSessionController& operator=(const ChatSessionController&) = delete;

    // The folder the chat is bound to.
    ChatProjectLock& projectLock() { return m_projectLock; }
    const ChatProjectLock& projectLock() const { return m_projectLock; }

    // The chat history the sessions are saved into: the application's shared store unless
    // another one is set (tests give their own). The store must outlive the engine.
    ChatSessionStore& sessionStore() const override;
    void setSessionStore(ChatSessionStore* store);
    // The project the open session was last bound to (by the lock or by a run's folder);
    // the saves that name no project of their own file the chat under it.
    const std::optional<QString>& lastSessionProjectPath() const override { return m_state.lastSessionProjectPath; }
    void setLastSessionProjectPath(const std::optional<QString>& path);

    // Saves the open chat (redacted, without streaming placeholders), then hands it to
    // the workspace copy and the cloud chat sync, in that order; neither is awaited.
    // Nothing without an open session. `projectPath` absent keeps the record's project.
    void persistCurrentSession(const std::optional<QString>& projectPath) override;
    // Saves, stops and empties the chat, then opens a new empty session for the project.
    void startNewChat(const std::optional<QString>& projectPath) override;
    // Follows the chat to a project the user switched to: nothing but the lock when the
    // open session already belongs to it, else its best stored session (or a new one);
    // for a project without chats that is the last chat, which moves with the user.
    void resumeChatForProject(const std::optional<QString>& projectPath);
    // The same for a folder the workspace opened, where nobody asked to move the chat:
    // the folder's own chat, else a new one; the open chat stays filed where it was made.
    void followOpenedFolder(const QString& folder);
    // Opens a stored session; the server's copy, when one arrives while the session is
    // still open, replaces the loaded messages.
    void loadChatSession(const QUuid& sessionID, const std::optional<QString>& projectPath) override;
    // Deletes a session; deleting the open one opens the next of its project, else the
    // first of all, else a new chat.
    void deleteChatSession(const QUuid& sessionID) override;
    // Stops all work and empties the live chat; the session and its file stay.
    void clearChat() override;
    void clearAllChats() override;
    // Makes sure a session is open before a request runs.
    void ensureChatSession(const std::optional<QString>& projectPath);
    // Reopens the best chat for the workspace once per controller. The index and the
    // chat's messages are read on the pool and land later, unless another chat was opened
    // meanwhile: the newest messages first, then the older ones a slice per turn of the
    // event loop, so that a long chat never holds the window for long. Until the last
    // slice has landed, a save of the chat still writes all of its messages.
    void restoreOnLaunch(const std::optional<QString>& workspaceProjectPath);
    // Moves a chat of 80 stored messages or more into a fresh session.
    void maybeRotateChatIfFull();
    // Deletes the open session when its chat is empty, leaving no session open.
    void discardEmptyCurrentSessionIfNeeded();
    // The end-of-run line of the session counters (nothing after a run that only browsed).
    void appendSessionSummary(bool toChat);
    // Drops assistant error replies from a reopened chat; saves only when one went, and
    // says whether it did.
    bool purgeRecoverableErrorsFromHistory();

    // The record of the open session in the session index, if any.
    std::optional<ChatSessionRecord> currentSessionRecord() const;
    // The title of the open session's record; "New chat" without one.
    QString currentSessionTitle() const override;
    // The status after a session was opened; reads the loaded messages.
    QString sessionResumeStatus(const ChatSessionRecord& record) const;
    // Appends a plain chat row of `role` dated now; an assistant row reports `failure`,
    // which its writer knows (ChatMessageFactory).
    void appendChatMessage(ChatMessageRole role, const QString& text,
                           ChatFailureKind failure = ChatFailureKind::none);
    // Appends an assistant row in DUZIVE's own words (its Markdown marks are rendered);
    // text the model wrote goes through appendChatMessage.
    void appendAppMessage(const QString& text, ChatFailureKind failure = ChatFailureKind::none);
    // An assistant row in DUZIVE's own words that reports a failure: recoverable or
    // failed as ChatFailureNotice::failureKind rates it.
    void appendAppFailure(const QString& text);
    // An assistant row in DUZIVE's own words that shows what a tool or a local plan
    // answered, with the failure its result reports (ChatMessageFactory::failureOf).
    void appendToolAnswer(const ToolResult& result);

private:
    void appendRow(const ChatMessage& row);
    // `onlyItsOwn`: never a chat filed under another project.
    void resumeChat(const std::optional<QString>& projectPath, bool onlyItsOwn);

    // The older messages of the launch chat that the views have not been given yet: the
    // first `remaining` of the messages read. The list is never cut, so that a copy of
    // it (a snapshot of the whole chat) stays shared instead of being copied.
    struct LaunchBacklog {
        QUuid session;
        // The first message the views have; the backlog goes in front of it.
        QUuid front;
        QList<ChatMessage> read;
        qsizetype remaining = 0;
    };

    // The open chat with the launch backlog in front, as two shared lists: holding it
    // copies no message of a long chat.
    struct ChatParts {
        QList<ChatMessage> older; // its first `olderCount` messages
        qsizetype olderCount = 0;
        QList<ChatMessage> shown;

        qsizetype size() const { return olderCount + shown.size(); }
        const ChatMessage& at(qsizetype i) const { return i < olderCount ? older.at(i) : shown.at(i - olderCount); }
        bool operator==(const ChatParts& other) const;
    };

    struct State {
        // The chat of the launch has been restored once.
        bool didRestoreLaunchChat = false;
        std::optional<LaunchBacklog> launchBacklog;
        std::optional<QString> lastSessionProjectPath;
        // Null means the application's store.
        ChatSessionStore* sessionStore = nullptr;
        // The sessions this run of the program opened or made: their job rows were
        // written, or already settled, by it.
        QSet<QUuid> openedSessions;
    };

    // The rows of a stored session being opened. The first time this run of the program
    // opens it, its jobs that an earlier run left unfinished are marked interrupted;
    // `marked` says whether any was, so that the chat is saved with the mark once.
    QList<ChatMessage> openedRows(const QUuid& sessionID, QList<ChatMessage> rows, bool& marked);
    QList<ChatMessage> openedRows(const QUuid& sessionID, bool& marked);

    // Reloads the project's saved mission into the mission scheduler. The home chat
    // (absent or empty root, or the cloud's home key) has no mission.
    void restoreMissionState(const std::optional<QString>& projectRoot);
    // A new empty session of the project becomes the open one.
    QUuid openNewEmptySession(const std::optional<QString>& projectPath);
    // Opens a stored session with its messages, decoded already or (none) read now.
    void openStoredSession(const QUuid& sessionID, const std::optional<QString>& projectPath,
                           std::optional<QList<ChatMessage>> decoded);
    // The launch chat, chosen and read on the pool, then opened while nothing else was.
    QCoro::Task<void> restoreLaunchChat(std::optional<QString> workspaceProjectPath);
    // Puts the launch backlog in front of the open chat's messages, a slice a turn, while
    // that chat stays open and its messages still begin where the last slice ended.
    QCoro::Task<void> handOverLaunchBacklog();
    // The backlog belongs in front of the open chat's messages: its chat is open and its
    // messages still begin where the last slice ended.
    bool launchBacklogApplies() const;
    // The open chat's messages with the launch backlog not handed over yet in front.
    QList<ChatMessage> wholeChat() const;
    ChatParts wholeChatParts() const;
    // The server copy of a session opened just now; it touches nothing once the engine
    // or this controller is gone.
    QCoro::Task<void> applyServerCopy(QUuid sessionID, QString projectKey);

    const Siblings m_parts;
    ChatProjectLock m_projectLock;
    State m_state;
    // Expires with the controller; a coroutine waiting on the network holds it weakly.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
