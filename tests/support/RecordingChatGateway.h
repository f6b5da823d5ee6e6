#pragma once

#include "views/chat/ChatEngineGateway.h"

#include "services/jobs/TaskQueueIntent.h"

#include <QList>
#include <QString>
#include <functional>

// An engine for the chat panel's controller that keeps the state the controller reads
// in plain fields and records every request call. It carries out to-do commands the
// way the engine does (every intent but a plain prompt and none), and stop() ends the
// run, after calling `onStop` where a test wants the chat to change.
class RecordingChatGateway : public ChatEngineGateway {
public:
    struct Call {
        enum class Kind { send, queuePrompt, stop, stopAndReapply };
        Kind kind = Kind::send;
        QString text;
        QString context;
        std::optional<QString> projectRoot;
        std::optional<AgentMode> mode;
        std::optional<ModelProfile> profile;
        bool queueJob = false;
        QList<ChatAttachment> attachments; // what was queued, else what was pending
        QList<ChatMessage> messagesAtCall; // the transcript when the call was made
    };

    // ---- the state the controller reads and writes ----
    QList<ChatMessage> chat;
    bool running = false;
    int runningTasks = 0;
    QString status;
    StatusKind statusKindShown = StatusKind::waiting;
    std::optional<QString> activeProject;
    std::optional<QString> lockedRoot; // what chatProjectRoot gives before its fallback
    QList<ChatAttachment> pending;
    bool editingQueue = false;
    QString queued;
    QList<ChatAttachment> queuedFiles;
    QString lastPrompt;

    // ---- what the controller did ----
    QList<Call> calls;
    QList<TaskQueueIntent> intents;
    std::function<void()> onStop;

    QList<Call> callsOf(Call::Kind kind) const;

    QList<ChatMessage> messages() const override { return chat; }
    void setMessages(const QList<ChatMessage>& messages) override { chat = messages; }
    bool isRunning() const override { return running; }
    int runningTaskCount() const override { return runningTasks; }
    QString statusLine() const override { return status; }
    StatusKind statusKind() const override { return statusKindShown; }
    std::optional<QString> activeChatProjectPath() const override { return activeProject; }
    std::optional<QString> chatProjectRoot(const std::optional<QString>& fallback) const override;

    QList<ChatAttachment> pendingAttachments() const override { return pending; }
    void setPendingAttachments(const QList<ChatAttachment>& attachments) override { pending = attachments; }
    // Existing paths only, each path once, as the engine stages them.
    void addAttachments(const QList<QUrl>& urls) override;

    bool isEditingQueue() const override { return editingQueue; }
    void setIsEditingQueue(bool editing) override { editingQueue = editing; }
    QString queuedPrompt() const override { return queued; }
    void setQueuedPrompt(const QString& prompt) override { queued = prompt; }
    QList<ChatAttachment> queuedAttachments() const override { return queuedFiles; }
    void setQueuedAttachments(const QList<ChatAttachment>& attachments) override { queuedFiles = attachments; }
    bool hasQueuedPrompt() const override;
    void setLastUserPrompt(const QString& prompt) override { lastPrompt = prompt; }

    bool handleTaskQueueVoiceIntent(const TaskQueueIntent& intent) override;
    void send(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
              const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile,
              bool queueJob) override;
    void queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments) override;
    // Recorded as a send of a background job.
    void sendQueued(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot) override;
    void stop() override;
    void stopAndReapply(const QString& newPrompt, const QString& context, const std::optional<QString>& projectRoot,
                        const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile) override;
};
