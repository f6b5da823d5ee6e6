#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ChatMessage.h"
#include "models/ModelProfile.h"
#include "models/StatusKind.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

struct TaskQueueIntent;

// What the chat panel's controller reads and asks of the agent engine, and nothing
// more: the transcript, the busy flag and status line, the chat's project, the composer
// attachments, the one queued prompt and the three ways a request enters the engine.
// The application's implementation forwards to the engine; tests record the calls.
class ChatEngineGateway {
public:
    virtual ~ChatEngineGateway() = default;

    virtual QList<ChatMessage> messages() const = 0;
    virtual void setMessages(const QList<ChatMessage>& messages) = 0;
    virtual bool isRunning() const = 0;
    // Concurrent agent tasks that are running now, beside or without a foreground run.
    virtual int runningTaskCount() const = 0;
    virtual QString statusLine() const = 0;
    // What the status line says, as its poster said it.
    virtual StatusKind statusKind() const = 0;
    virtual std::optional<QString> activeChatProjectPath() const = 0;
    virtual std::optional<QString> chatProjectRoot(const std::optional<QString>& fallback) const = 0;

    virtual QList<ChatAttachment> pendingAttachments() const = 0;
    virtual void setPendingAttachments(const QList<ChatAttachment>& attachments) = 0;
    virtual void addAttachments(const QList<QUrl>& urls) = 0;

    virtual bool isEditingQueue() const = 0;
    virtual void setIsEditingQueue(bool editing) = 0;
    virtual QString queuedPrompt() const = 0;
    virtual void setQueuedPrompt(const QString& prompt) = 0;
    virtual QList<ChatAttachment> queuedAttachments() const = 0;
    virtual void setQueuedAttachments(const QList<ChatAttachment>& attachments) = 0;
    virtual bool hasQueuedPrompt() const = 0;
    virtual void setLastUserPrompt(const QString& prompt) = 0;

    // True when the text was a to-do command that the engine carried out.
    virtual bool handleTaskQueueVoiceIntent(const TaskQueueIntent& intent) = 0;
    virtual void send(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                      const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile,
                      bool queueJob) = 0;
    virtual void queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments) = 0;
    // The queued prompt, taken out of its slot, sent as a background job for whoever
    // queued it (the user here, or a task from another device).
    virtual void sendQueued(const QString& prompt, const QString& context,
                            const std::optional<QString>& projectRoot) = 0;
    virtual void stop() = 0;
    virtual void stopAndReapply(const QString& newPrompt, const QString& context,
                                const std::optional<QString>& projectRoot, const std::optional<AgentMode>& mode,
                                const std::optional<ModelProfile>& profile) = 0;
};
