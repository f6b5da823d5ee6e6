#include "services/engine/live/ChatPanelActions.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveTranscript.h"
#include "services/engine/live/RunStatusLine.h"

ChatPanelActions::ChatPanelActions(LiveState& live, ChatRows& rows, RunStatusLine& statusLine, ActivityRecorder& activity)
    : m_live(live)
    , m_rows(rows)
    , m_statusLine(statusLine)
    , m_activity(activity)
{
}

void ChatPanelActions::replaceTranscript(const QList<ChatMessage>& messages)
{
    m_rows.setMessages(messages);
}

void ChatPanelActions::rateMessage(const QUuid& messageID, qint64 value)
{
    QHash<QUuid, qint64> feedback = m_live.messageFeedback();
    feedback.insert(messageID, value);
    m_live.setMessageFeedback(feedback);
}

void ChatPanelActions::showComposerStatus(const QString& line)
{
    m_statusLine.post(StatusSource::composer, line, StatusKind::failed);
}

void ChatPanelActions::expandThinking(bool expanded)
{
    m_live.setThinkingExpanded(expanded);
}

void ChatPanelActions::stageAttachments(const QList<ChatAttachment>& attachments)
{
    m_live.setPendingAttachments(attachments);
}

void ChatPanelActions::editQueue(bool editing)
{
    m_live.setIsEditingQueue(editing);
}

void ChatPanelActions::keepQueuedPrompt(const QString& prompt)
{
    m_live.setQueuedPrompt(prompt);
}

void ChatPanelActions::keepQueuedAttachments(const QList<ChatAttachment>& attachments)
{
    m_live.setQueuedAttachments(attachments);
}

void ChatPanelActions::rememberUserPrompt(const QString& prompt)
{
    m_live.setLastUserPrompt(prompt);
}

void ChatPanelActions::copyChatToPasteboard()
{
    LiveTranscript::copyChat(m_live, m_activity);
}

void ChatPanelActions::copyLiveActivityToPasteboard()
{
    LiveTranscript::copyLiveActivity(m_live, m_activity);
}
