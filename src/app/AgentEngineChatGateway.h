/*
 * Adapts the chat panel's gateway interface to one application engine, so chat views can read
 * state, edit attachments and the queue, and start or stop runs without including the engine's own
 * header. Each member overrides a `ChatEngineGateway` method, and the only state held here is the
 * weak engine pointer. Message, attachment and queue data therefore have no second copy in this
 * class that could drift from the engine's.
 */
#pragma once

#include "views/chat/ChatEngineGateway.h"

#include <QPointer>

class AgentEngine;

// The chat panel's gateway over the application's agent engine. Holds the engine
// weakly: once it is gone, reads give empty values and calls do nothing.
class AgentEngineChatGateway final : public ChatEngineGateway {
public:
    // Takes a reference, so a gateway starts with a live engine; `explicit` keeps an engine from
    // turning into a gateway silently. Ownership stays with the caller.
    explicit AgentEngineChatGateway(AgentEngine& engine);

    QList<ChatMessage> messages() const override;
    void setMessages(const QList<ChatMessage>& messages) override;
    bool isRunning() const override;
    int runningTaskCount() const override;
    QString statusLine() const override;
    StatusKind statusKind() const override;
    std::optional<QString> activeChatProjectPath() const override;
    std::optional<QString> chatProjectRoot(const std::optional<QString>& fallback) const override;

    QList<ChatAttachment> pendingAttachments() const override;
    void setPendingAttachments(const QList<ChatAttachment>& attachments) override;
    void addAttachments(const QList<QUrl>& urls) override;

    bool isEditingQueue() const override;
    void setIsEditingQueue(bool editing) override;
    QString queuedPrompt() const override;
    void setQueuedPrompt(const QString& prompt) override;
    QList<ChatAttachment> queuedAttachments() const override;
    void setQueuedAttachments(const QList<ChatAttachment>& attachments) override;
    bool hasQueuedPrompt() const override;
    void setLastUserPrompt(const QString& prompt) override;

    bool handleTaskQueueVoiceIntent(const TaskQueueIntent& intent) override;
    void send(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
              const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile,
              bool queueJob) override;
    void queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments) override;
    void sendQueued(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot) override;
    void stop() override;
    void stopAndReapply(const QString& newPrompt, const QString& context, const std::optional<QString>& projectRoot,
                        const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile) override;

private:
    // Becomes null by itself when the engine is destroyed, so it has to be tested before each use,
    // not just once at construction.
    QPointer<AgentEngine> m_engine;
};
