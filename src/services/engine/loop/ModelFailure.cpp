/*
 * Sorts failed model steps by outcome or message text and words the notices the user sees. An
 * outcome is first reduced to a timeout flag and a description, which the slowness test then
 * reads. The calm notice is built from, and recognised by, the same shared opening.
 */
#include "services/engine/loop/ModelFailure.h"

#include "services/chat/ChatFailureNotice.h"
#include "services/foundation/AgentMessagePresentation.h"

// The flag covers the step's own time limit, whose description is empty; the text search covers
// slowness reported by the client.
bool ModelFailure::isSlow() const
{
    if (stepTimedOut)
        return true;
    const QString lower = description.toLower();
    return lower.contains(QLatin1String("too long")) || lower.contains(QLatin1String("timed out"));
}

ModelFailure ModelFailure::of(const ModelStepOutcome& outcome)
{
    if (std::holds_alternative<StepTimeoutError>(outcome))
        return {true, {}};
    if (const auto* error = std::get_if<AIClientError>(&outcome))
        return {false, error->description};
    // Any other outcome yields no flag and no description, so it is not slow.
    return {};
}

bool ModelFailure::isCalmModelSlowMessage(const QString& text)
{
    return text.startsWith(ChatFailureNotice::calmModelSlowOpening());
}

// The step number must follow the opening directly: step 3 continues it with "3 — continuing with
// local tools".
QString ModelFailure::calmModelSlowMessage(int step, const QString& detail)
{
    return ChatFailureNotice::calmModelSlowOpening() + QString::number(step)
        + QStringLiteral(" — continuing with local tools where possible.\n\n") + detail
        + QStringLiteral("\n\nYou can retry, switch model in Settings → Models, or wait and send again.");
}

bool ModelFailure::isRecoverableModelFailure(const QString& description)
{
    if (AgentMessagePresentation::isRecoverableFailure(description))
        return true;
    // This search is narrower than the slowness test: "prompt too long" counts as slow there, but
    // matches neither phrase here.
    const QString lower = description.toLower();
    return lower.contains(QLatin1String("ai took too long")) || lower.contains(QLatin1String("timed out"));
}

StepFailedError ModelFailure::aiStepError(const QString& message)
{
    return StepFailedError{2, message};
}

// Text the model did send is kept, with the notice below it; otherwise the notice stands alone.
QString ModelFailure::failedAnswer(const AIChatResult& reply)
{
    QString notice;
    switch (reply.end) {
    case AIReplyEnd::cutOff:
        // The "still thinking" wording needs reasoning without content; with any content, or with
        // neither, the reply is called incomplete.
        notice = reply.content.isEmpty() && !reply.reasoning.isEmpty()
            ? QStringLiteral("⚠️ The model's reply was cut off at its length limit while it was still thinking: it "
                             "gave no answer, and nothing was run.")
            : QStringLiteral("⚠️ The model's reply was cut off at its length limit: it is incomplete, and nothing in "
                             "it was run.");
        break;
    case AIReplyEnd::stoppedMidStream:
        notice = QStringLiteral("⚠️ The model's reply was cut off before the server finished it (the connection "
                                "ended mid-reply): it is incomplete, and nothing in it was run.");
        break;
    case AIReplyEnd::refused:
        notice = QStringLiteral("❌ The model declined this request.");
        break;
    case AIReplyEnd::complete:
        notice = QStringLiteral("❌ The model sent an empty reply.");
        break;
    }
    return reply.content.isEmpty() ? notice : reply.content + QStringLiteral("\n\n") + notice;
}
