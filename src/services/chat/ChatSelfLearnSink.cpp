#include "services/chat/ChatSelfLearnSink.h"

#include "services/chat/ChatSelfLearnStore.h"

void ChatSelfLearnSink::record(const QString& prompt, const QString& intentKind, bool success,
                               const std::optional<QString>& tone)
{
    ChatSelfLearnStore::record(prompt, intentKind, success, tone);
}

bool ChatSelfLearnSink::learnedConversationOnly(const QString& prompt) const
{
    return ChatSelfLearnStore::learnedConversationOnly(prompt);
}
