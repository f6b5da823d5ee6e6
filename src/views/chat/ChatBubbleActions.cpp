#include "views/chat/ChatBubbleActions.h"

#include "models/ChatMessage.h"
#include "platform/Clipboard.h"
#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/LiveState.h"
#include "services/foundation/StudioLog.h"

#include <QTimer>

namespace ChatBubbleActions {

void copyMessage(const ChatMessage& message)
{
    Clipboard::copyPlainText(message.text);
}

void deleteMessage(const LiveState& live, ChatPanelActions& chatPanel, const ChatMessage& message)
{
    // A copy of the id: `message` may be one of the rows about to go.
    const QUuid id = message.id;
    QList<ChatMessage> kept = live.messages();
    kept.removeIf([&id](const ChatMessage& row) { return row.id == id; });
    chatPanel.replaceTranscript(kept);
    StudioLog::info(QStringLiteral("Deleted chat message"));
}

void deleteMessageSoon(const LiveState& live, ChatPanelActions& chatPanel, const ChatMessage& message)
{
    // The panel actions live as long as the live state: both are the engine's.
    QTimer::singleShot(0, &live, [live = &live, chatPanel = &chatPanel, message] { deleteMessage(*live, *chatPanel, message); });
}

} // namespace ChatBubbleActions
