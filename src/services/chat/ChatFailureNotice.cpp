#include "services/chat/ChatFailureNotice.h"

#include "services/foundation/AgentMessagePresentation.h"

namespace ChatFailureNotice {

const QString& calmModelSlowOpening()
{
    static const QString opening = QStringLiteral("⏱ **Model is slow** at step ");
    return opening;
}

ChatFailureKind kindOf(const QString& replyText)
{
    if (replyText.startsWith(QLatin1String("Error:")))
        return ChatFailureKind::quiet;
    const bool notice = replyText.startsWith(calmModelSlowOpening()) || replyText.startsWith(QStringLiteral("⚠️"))
        || replyText.startsWith(QStringLiteral("❌"));
    if (!notice)
        return ChatFailureKind::none;
    return AgentMessagePresentation::isRecoverableFailure(replyText) ? ChatFailureKind::recoverable
                                                                     : ChatFailureKind::failed;
}

bool isDroppedOnReopen(ChatFailureKind kind)
{
    return kind == ChatFailureKind::quiet || kind == ChatFailureKind::recoverable;
}

} // namespace ChatFailureNotice
