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
    return notice ? failureKind(replyText) : ChatFailureKind::none;
}

ChatFailureKind failureKind(const QString& failureText)
{
    return AgentMessagePresentation::isRecoverableFailure(failureText) ? ChatFailureKind::recoverable
                                                                       : ChatFailureKind::failed;
}

bool isDroppedOnReopen(ChatFailureKind kind)
{
    return kind == ChatFailureKind::quiet || kind == ChatFailureKind::recoverable;
}

} // namespace ChatFailureNotice
