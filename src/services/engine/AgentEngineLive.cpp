#include "services/engine/AgentEngine.h"

#include "services/engine/live/LiveTranscript.h"

// The engine's side of its live part: what the live writers ask of the engine, and the
// few changes the chat panel makes to the published values.

std::optional<QUuid> AgentEngine::liveTaskRow() const
{
    if (runs().concurrentTaskContext())
        return runs().concurrentTaskContext();
    return runs().foregroundTaskID();
}

const std::optional<ParsedUserJob>& AgentEngine::liveForegroundJob() const
{
    return runs().activeParsedJob();
}

int AgentEngine::liveBuildAttempt() const
{
    return int(m_state.xcodeBuildAttempt);
}

void AgentEngine::applyLiveProgress(double fraction, const QString& phase, const QString& detail,
                                    const std::optional<QString>& model)
{
    applyProgress(fraction, phase, detail, model);
}

void AgentEngine::pushLiveState()
{
    if (m_hostServices)
        m_hostServices->schedulePush();
}

void AgentEngine::showTerminal()
{
    if (m_workspaceActions)
        m_workspaceActions->showTerminal();
}

void AgentEngine::replaceTranscript(const QList<ChatMessage>& messages)
{
    m_live->setMessages(messages);
}

void AgentEngine::rateMessage(const QUuid& messageID, qint64 value)
{
    QHash<QUuid, qint64> feedback = m_live->messageFeedback();
    feedback.insert(messageID, value);
    m_live->setMessageFeedback(feedback);
}

void AgentEngine::showComposerStatus(const QString& line)
{
    m_live->setStatusLine(line);
}

void AgentEngine::expandThinking(bool expanded)
{
    m_live->setThinkingExpanded(expanded);
}

void AgentEngine::stageAttachments(const QList<ChatAttachment>& attachments)
{
    m_live->setPendingAttachments(attachments);
}

void AgentEngine::editQueue(bool editing)
{
    m_live->setIsEditingQueue(editing);
}

void AgentEngine::keepQueuedPrompt(const QString& prompt)
{
    m_live->setQueuedPrompt(prompt);
}

void AgentEngine::keepQueuedAttachments(const QList<ChatAttachment>& attachments)
{
    m_live->setQueuedAttachments(attachments);
}

void AgentEngine::rememberUserPrompt(const QString& prompt)
{
    m_live->setLastUserPrompt(prompt);
}

void AgentEngine::copyChatToPasteboard()
{
    LiveTranscript::copyChat(*m_live, *m_activity);
}

void AgentEngine::copyLiveActivityToPasteboard()
{
    LiveTranscript::copyLiveActivity(*m_live, *m_activity);
}
