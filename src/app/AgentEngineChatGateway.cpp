/*
 * Passes chat calls on to an AgentEngine and keeps no chat data of its own. State is mostly read
 * from the engine's live() part, while changes go through chatPanel(), runs() or the engine
 * itself, so a setter and its getter often reach different objects. Every method checks the engine
 * pointer first: without an engine, reads give a neutral value and commands do nothing.
 */
#include "app/AgentEngineChatGateway.h"

#include "services/engine/AgentEngine.h"
#include "services/jobs/AgentTaskManager.h"

// Takes a reference, so the gateway starts with an engine; it keeps only the address and does not
// create or delete the engine.
AgentEngineChatGateway::AgentEngineChatGateway(AgentEngine& engine) : m_engine(&engine) {}

QList<ChatMessage> AgentEngineChatGateway::messages() const
{
    return m_engine ? m_engine->live().messages() : QList<ChatMessage>();
}

void AgentEngineChatGateway::setMessages(const QList<ChatMessage>& messages)
{
    if (m_engine)
        m_engine->chatPanel().replaceTranscript(messages);
}

bool AgentEngineChatGateway::isRunning() const
{
    return m_engine && m_engine->live().isRunning();
}

// Counts the task manager's running tasks, a separate source from the live() flag that isRunning()
// reads.
int AgentEngineChatGateway::runningTaskCount() const
{
    return m_engine ? m_engine->taskManager().runningCount() : 0;
}

QString AgentEngineChatGateway::statusLine() const
{
    return m_engine ? m_engine->live().statusLine() : QString();
}

// Without an engine the kind is `waiting`, which goes with the empty text statusLine() gives then.
StatusKind AgentEngineChatGateway::statusKind() const
{
    return m_engine ? m_engine->live().statusKind() : StatusKind::waiting;
}

std::optional<QString> AgentEngineChatGateway::activeChatProjectPath() const
{
    return m_engine ? m_engine->live().activeChatProjectPath() : std::nullopt;
}

// The project lock decides and is handed the fallback; without an engine the fallback is returned
// unchanged, which may itself be empty.
std::optional<QString> AgentEngineChatGateway::chatProjectRoot(const std::optional<QString>& fallback) const
{
    return m_engine ? m_engine->sessions().projectLock().chatProjectRoot(fallback) : fallback;
}

QList<ChatAttachment> AgentEngineChatGateway::pendingAttachments() const
{
    return m_engine ? m_engine->live().pendingAttachments() : QList<ChatAttachment>();
}

void AgentEngineChatGateway::setPendingAttachments(const QList<ChatAttachment>& attachments)
{
    if (m_engine)
        m_engine->chatPanel().stageAttachments(attachments);
}

// Takes URLs and goes through runs(), unlike setPendingAttachments(), which hands ready-made
// attachments to the chat panel.
void AgentEngineChatGateway::addAttachments(const QList<QUrl>& urls)
{
    if (m_engine)
        m_engine->runs().addAttachments(urls);
}

bool AgentEngineChatGateway::isEditingQueue() const
{
    return m_engine && m_engine->live().isEditingQueue();
}

void AgentEngineChatGateway::setIsEditingQueue(bool editing)
{
    if (m_engine)
        m_engine->chatPanel().editQueue(editing);
}

QString AgentEngineChatGateway::queuedPrompt() const
{
    return m_engine ? m_engine->live().queuedPrompt() : QString();
}

// Hands over the text alone; queued attachments have their own setter, and queuePrompt() passes
// both in one call.
void AgentEngineChatGateway::setQueuedPrompt(const QString& prompt)
{
    if (m_engine)
        m_engine->chatPanel().keepQueuedPrompt(prompt);
}

QList<ChatAttachment> AgentEngineChatGateway::queuedAttachments() const
{
    return m_engine ? m_engine->live().queuedAttachments() : QList<ChatAttachment>();
}

void AgentEngineChatGateway::setQueuedAttachments(const QList<ChatAttachment>& attachments)
{
    if (m_engine)
        m_engine->chatPanel().keepQueuedAttachments(attachments);
}

// Asks runs() instead of testing queuedPrompt() for emptiness, so the engine decides what counts
// as queued.
bool AgentEngineChatGateway::hasQueuedPrompt() const
{
    return m_engine && m_engine->runs().hasQueuedPrompt();
}

void AgentEngineChatGateway::setLastUserPrompt(const QString& prompt)
{
    if (m_engine)
        m_engine->chatPanel().rememberUserPrompt(prompt);
}

// False also covers a missing engine, so a caller cannot tell that case from an intent the engine
// turned down.
bool AgentEngineChatGateway::handleTaskQueueVoiceIntent(const TaskQueueIntent& intent)
{
    return m_engine && m_engine->runs().handleTaskQueueVoiceIntent(intent);
}

void AgentEngineChatGateway::send(const QString& prompt, const QString& context,
                                  const std::optional<QString>& projectRoot, const std::optional<AgentMode>& mode,
                                  const std::optional<ModelProfile>& profile, bool queueJob)
{
    if (m_engine)
        m_engine->send(prompt, context, projectRoot, mode, profile, queueJob);
}

// Carries no mode, profile or job flag, unlike send().
void AgentEngineChatGateway::sendQueued(const QString& prompt, const QString& context,
                                        const std::optional<QString>& projectRoot)
{
    if (m_engine)
        m_engine->sendQueued(prompt, context, projectRoot);
}

void AgentEngineChatGateway::queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments)
{
    if (m_engine)
        m_engine->runs().queuePrompt(prompt, attachments);
}

void AgentEngineChatGateway::stop()
{
    if (m_engine)
        m_engine->stop();
}

// Handed to runs() as one operation, not as stop() followed by send(), so the engine controls how
// the stop and the new prompt follow each other.
void AgentEngineChatGateway::stopAndReapply(const QString& newPrompt, const QString& context,
                                            const std::optional<QString>& projectRoot,
                                            const std::optional<AgentMode>& mode,
                                            const std::optional<ModelProfile>& profile)
{
    if (m_engine)
        m_engine->runs().stopAndReapply(newPrompt, context, projectRoot, mode, profile);
}
