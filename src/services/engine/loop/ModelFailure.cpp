#include "services/engine/loop/ModelFailure.h"

#include "services/foundation/AgentMessagePresentation.h"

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
    return {};
}

namespace {

const QString kCalmModelSlowOpening = QStringLiteral("⏱ **Model is slow** at step ");

} // namespace

bool ModelFailure::isCalmModelSlowMessage(const QString& text)
{
    return text.startsWith(kCalmModelSlowOpening);
}

QString ModelFailure::calmModelSlowMessage(int step, const QString& detail)
{
    return kCalmModelSlowOpening + QString::number(step)
        + QStringLiteral(" — continuing with local tools where possible.\n\n") + detail
        + QStringLiteral("\n\nYou can retry, switch model in Settings → Models, or wait and send again.");
}

bool ModelFailure::isRecoverableModelFailure(const QString& description)
{
    if (AgentMessagePresentation::isRecoverableFailure(description))
        return true;
    const QString lower = description.toLower();
    return lower.contains(QLatin1String("ai took too long")) || lower.contains(QLatin1String("timed out"));
}

StepFailedError ModelFailure::aiStepError(const QString& message)
{
    return StepFailedError{2, message};
}
