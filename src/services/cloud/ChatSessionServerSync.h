#pragma once

#include "platform/CancelToken.h"
#include "services/cloud/ChatSyncAgentState.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The desktop end of the chat sync with the vendor cloud, which the paired phone reads:
// after every change the whole synchronised state (chat index, transcripts, missions, a
// snapshot of the agent) is pushed, debounced; at launch the state is pulled back once,
// and the phone's queued requests are polled for and handed to the engine.
//
// Main thread only; every network wait runs on the work pool. Nothing here fails to its
// caller or shows a message: a push that no base takes is dropped, and the next one sends
// the then current state. In the end-to-end test mode ("DUZIVE_E2E_PROMPT" present in
// the environment, whatever its value) nothing is polled or pulled; pushes still run.
class ChatSessionServerSync : public QObject {
    Q_OBJECT
public:
    static constexpr int kPushDelayRunningMs = 400;
    static constexpr int kPushDelayIdleMs = 800;
    static constexpr int kRemotePollGapMs = 1500;
    static constexpr int kBackgroundPullLimitSeconds = 12;

    static ChatSessionServerSync& shared();
    explicit ChatSessionServerSync(QObject* parent = nullptr);

    // Keeps the engine (weakly, through the link). Outside the end-to-end mode the
    // remote-task polling starts and the tasks queued while unbound are handed over in
    // their order; in that mode the queue is dropped.
    void bind(ChatSyncAgentLink link);
    bool isBound() const { return m_agent.engine != nullptr; }

    // One push 0.4 s after the last call while the engine runs, else 0.8 s (the delay
    // is chosen now); a call cancels the pending push, also one already sending.
    void schedulePush();
    bool hasPendingPush() const { return m_pushTimer != nullptr; }

    // Ends the pending push and the remote-task polling; both can start again later.
    void stopIfNeeded();

    // Assembles the body (with `agentSnapshot`, else a fresh snapshot) and offers it to
    // the API bases in order until one answers below 400; after that answer the pairing
    // code is registered again.
    QCoro::Task<void> pushNow(std::optional<QJsonObject> agentSnapshot = std::nullopt);

    // The snapshot of the bound engine; {} when none is bound.
    QJsonObject buildAgentSnapshot() const;

    // Pulls the state once after `delaySeconds` (limited to 12 s), then re-reads the chat
    // index whatever the outcome. Returns at once; nothing in the end-to-end mode.
    void scheduleBackgroundPull(double delaySeconds);

    // A poll of the phone's queued requests, 1.5 s after the end of the previous one;
    // one loop per process, none in the end-to-end mode.
    void startRemoteTaskPollingIfNeeded();
    bool isPollingRemoteTasks() const { return m_pollRunning; }

    // Requests from the phone received while no engine was bound, in arrival order.
    const QList<QJsonObject>& pendingRemoteTasks() const { return m_pendingRemoteTasks; }

    // Runs a batch of remote tasks in order, each to its end before the next: queued
    // while unbound, dropped in the end-to-end mode. A task naming a cloud project opens
    // it (creating it on the server when it cannot be opened) and works in its scratch
    // folder; then it is a sync command or a request to the engine, which keeps it
    // marked as work for another device.
    QCoro::Task<void> handleRemoteTasks(QList<QJsonObject> tasks);

    // The request text as the engine receives it: every U+1F4F1 removed, trimmed, and a
    // leading "[project]" tag dropped.
    static QString cleanedRemoteText(const QString& text);

    // --- the cloud project a phone request names ------------------------------------
    // Its id: a usable "project_id", else the slug of "project_name", else the slug of a
    // "[name]" the unchanged text begins with; an id the vendor keeps for itself never.
    static std::optional<QString> cloudProjectId(const QJsonObject& task, const QString& text);
    // `text` trimmed, every scalar but letters, marks, digits, "-" and "_" made a "-",
    // runs of "-" folded and "-"/"_" trimmed from the ends; none when nothing is left.
    static std::optional<QString> slugProjectId(const QString& text);
    // The task's "project_name" as sent when it is not blank, else `id`.
    static QString displayName(const QString& id, const QJsonObject& task);
    // `path` unchanged when the phone may point the agent there: inside the install's
    // cloud scratch folder and clear of other programs' and legacy project folders.
    // Every refusal is logged.
    static std::optional<QString> safeProjectRoot(const std::optional<QString>& path);

    // --- sync commands and the chat notes they leave ----------------------------------
    // "sync", "sync project…", "sync cloud project…", "…push temp edits to server…",
    // "…pull cloud project…" (after cleaning, any case).
    static bool isMobileSyncCommand(const QString& text);
    // Pushes the project's scratch edits and pulls the server's state back, leaving the
    // user's line, the answer and the outcome in the project's newest chat; then a push.
    QCoro::Task<void> handleMobileSyncTask(QString text, std::optional<QString> projectRoot, QString projectName,
                                           QString userText);
    // Into the project's newest stored chat (a new one, titled from the line, when it
    // has none), without running the agent: the user's line and the answer. A chat still
    // called "New chat" takes its title from the line. Texts are stored redacted.
    void appendMobileChatOnly(const QString& userLine, const std::optional<QString>& projectRoot,
                              const QString& reply);
    // The same with one assistant note; a new chat is titled "Mobile".
    void appendMobileAssistantNote(const QString& note, const std::optional<QString>& projectRoot);
    static bool endToEndMode();

    // One POST of `body` to `url` and the reading of the sync pull reply: its payload ({}
    // for a null or absent one), or nothing unless the answer is below 400, a JSON object
    // and "ok" is true. Blocking: worker threads only.
    static std::optional<QJsonObject> postJSONPull(const QString& url, const QJsonObject& body,
                                                   const CancelToken& cancel);

    // Pulls over the API bases in order and merges the first payload; `cancel` ends the
    // walk (a reply already complete is still merged).
    QCoro::Task<void> pullAndMerge(CancelToken cancel);
    // The pull raced against a timer of max(seconds, 1); on time-out the walk is
    // cancelled and a line logged. Returns when both have ended.
    QCoro::Task<void> pullAndMergeWithTimeout(int seconds);

    // Folds a pulled payload into the chat history and missions (the file steps on the
    // pool), marks its active session, reloads the index, resumes interrupted jobs and
    // hands the phone's tasks on once it has returned. `tasksTrusted`: the payload came
    // from a base that may carry the account token; the tasks of another are not run.
    QCoro::Task<void> mergePayload(QJsonObject payload, bool tasksTrusted = true);

private:
    void pushFromTimer();
    QCoro::Task<void> pushWith(std::optional<QJsonObject> agentSnapshot, CancelToken cancel);
    QCoro::Task<void> pollLoop(quint64 generation);
    QCoro::Task<void> pullRemoteTasksOnly(CancelToken cancel);
    QCoro::Task<void> handleRemoteTask(QJsonObject task);
    // The scratch folder of the cloud project `id` names, opened (created on the server
    // first when it cannot be) and shown in the workspace; none when that fails or the
    // folder is refused.
    QCoro::Task<std::optional<QString>> openRemoteProject(QString id, QJsonObject task);
    QCoro::Task<void> backgroundPull();

    ChatSyncAgentLink m_agent;
    QList<QJsonObject> m_pendingRemoteTasks;
    std::shared_ptr<void> m_pushTimer;
    CancelToken m_pushCancel;
    bool m_pollRunning = false;
    quint64 m_pollGeneration = 0;
    std::shared_ptr<void> m_pollTimer;
    // The background pulls waiting for their delay; kept so that they fire.
    std::vector<std::shared_ptr<void>> m_backgroundPullTimers;
    CancelToken m_pollCancel;
};
