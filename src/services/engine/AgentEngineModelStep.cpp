#include "services/engine/AgentEngine.h"

#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "services/ai/AIClient.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/AllModelsOrchestrator.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/OllamaTools.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>

// One model step of the agent: a single turn bounded by the step time-out, retried on
// the next usable model of the coding team when "Use All Models" is on.

namespace {

// The deadline as a timer delay. A time-out that is no number or below zero expires at
// once; one beyond what a timer can hold waits as long as a timer can.
std::chrono::milliseconds modelStepDeadline(double seconds)
{
    if (!(seconds > 0))
        return std::chrono::milliseconds(0);
    const double ms = std::ceil(seconds * 1000.0);
    if (ms >= double(INT_MAX))
        return std::chrono::milliseconds(INT_MAX);
    return std::chrono::milliseconds(qint64(ms));
}

} // namespace

QCoro::Task<ModelStepOutcome> AgentEngine::withStepTimeout(double seconds, ModelTurn operation, CancelToken stop)
{
    // The turn's own token, so that the deadline ends this turn and not the caller's run.
    const CancelToken turnToken;
    const CancelCallbackScope followStop(&stop, [turnToken] { turnToken.cancel(); });
    const auto timedOut = std::make_shared<bool>(false);
    const std::shared_ptr<void> deadline
        = Clock::shared().singleShot(modelStepDeadline(seconds), this, [timedOut, turnToken] {
              *timedOut = true;
              turnToken.cancel();
          });

    // Awaited into a local: g++ 12 frees the temporary of a `co_return co_await` twice.
    AIOutcome<AIChatResult> outcome = co_await operation(turnToken);
    if (outcome.ok()) {
        const AIChatResult answer = outcome.value();
        co_return ModelStepOutcome(answer);
    }
    if (*timedOut)
        co_return ModelStepOutcome(StepTimeoutError{});
    const AIClientError error = outcome.error();
    co_return ModelStepOutcome(error);
}

QCoro::Task<ModelStepOutcome> AgentEngine::callModelWithAllModelsFallback(
    ModelProfile primary, AgentMode mode, AIMessages messages, double timeout, QString taskPrompt, CancelToken stop)
{
    const QPointer<AgentEngine> self(this);

    QList<ModelProfile> candidates{primary};
    if (StudioPreferences::shared().useAllModelsEnabled() && m_state.registry) {
        ModelRegistry* registry = m_state.registry;
        const QList<ModelProfile> usable
            = co_await AllModelsOrchestrator::usableProfiles(registry->profiles(), registry, true);
        if (!self)
            throw AwaitingObjectGone{};
        for (const ModelProfile& profile : usable) {
            const bool listed = std::any_of(candidates.cbegin(), candidates.cend(),
                                            [&profile](const ModelProfile& known) { return known.id == profile.id; });
            if (!listed)
                candidates.append(profile);
        }
    }

    std::optional<ModelStepOutcome> lastError;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const ModelProfile candidate = candidates[i];
        const ModelTurn attempt = [this, candidate, mode, messages, taskPrompt](CancelToken token) {
            const AITextCallback onDelta = [this](const QString& text) { m_reasoningStream->appendModelReasoningDelta(text); };
            return AIClient::chatTask(this, candidate, mode, messages, OllamaTools::definitions(taskPrompt), onDelta,
                                      m_connectionCheck->aiRouteLogger(), std::move(token));
        };
        // A vanished engine unwinds out of this await (AwaitingObjectGone).
        ModelStepOutcome outcome = co_await withStepTimeout(timeout, attempt, stop);
        if (std::holds_alternative<AIChatResult>(outcome))
            co_return outcome;
        lastError = outcome;
        if (candidates.size() >= 2) {
            m_activity->appendThought(QStringLiteral("Use All Models — ") + candidate.name
                              + QStringLiteral(" unavailable, trying next…"),
                                      AgentThoughtPhase::route);
        }
    }
    const ModelStepOutcome failure = *lastError;
    co_return failure;
}
