#include "views/chat/ChatBubbleActions.h"

#include "models/ChatMessage.h"
#include "platform/Clipboard.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioLog.h"

#include <QTimer>

namespace ChatBubbleActions {

void copyMessage(const ChatMessage& message)
{
    Clipboard::copyPlainText(message.text);
}

void deleteMessage(AgentEngine& engine, const ChatMessage& message)
{
    // A copy of the id: `message` may be one of the rows about to go.
    const QUuid id = message.id;
    QList<ChatMessage> kept = engine.live().messages();
    kept.removeIf([&id](const ChatMessage& row) { return row.id == id; });
    engine.chatPanel().replaceTranscript(kept);
    StudioLog::info(QStringLiteral("Deleted chat message"));
}

void deleteMessageSoon(AgentEngine& engine, const ChatMessage& message)
{
    QTimer::singleShot(0, &engine, [engine = &engine, message] { deleteMessage(*engine, message); });
}

} // namespace ChatBubbleActions
