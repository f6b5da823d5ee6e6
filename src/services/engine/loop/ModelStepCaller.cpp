#include "services/engine/loop/ModelStepCaller.h"

#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "services/ai/AIClient.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/ToolLiveStatus.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/AllModelsOrchestrator.h"
#include "services/routing/AnsweringModel.h"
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

// Route texts that speak of keys stay out of the live surfaces: they would invite the
// user to fix a key for a route the step does not depend on.
bool isKeyRelatedRouteText(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("api key")) || lower.contains(QLatin1String("invalid key"))
        || lower.contains(QLatin1String("unauthorized"));
}

} // namespace

ModelStepCaller::ModelStepCaller(AgentLoop& loop)
    : m_loop(loop), m_context(loop.context()), m_observer(loop.observer()), m_host(loop.host())
{
}

QCoro::Task<ModelStepOutcome> ModelStepCaller::withStepTimeout(double seconds, ModelTurn operation,
                                                                        CancelToken stop)
{
    // The turn's own token, so that the deadline ends this turn and not the caller's run.
    const CancelToken turnToken;
    const CancelCallbackScope followStop(&stop, [turnToken] { turnToken.cancel(); });
    const auto timedOut = std::make_shared<bool>(false);
    const std::shared_ptr<void> deadline
        = Clock::shared().singleShot(modelStepDeadline(seconds), &m_context, [timedOut, turnToken] {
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

QCoro::Task<ModelStepOutcome> ModelStepCaller::callModelWithAllModelsFallback(
    ModelProfile primary, AgentMode mode, AIMessages messages, double timeout, QString taskPrompt, CancelToken stop,
    RunRow runRow)
{
    const QPointer<QObject> self(&m_context);

    QList<ModelProfile> candidates{primary};
    // The profile the user made active, when MAX Mode, the automatic route or a direct
    // build sent the step to another: a step does not fail while the chosen server
    // answers.
    std::optional<ModelProfile> chosen;
    if (ModelRegistry* registry = m_host.registry()) {
        const ModelProfile active = registry->activeProfile();
        if (!AnsweringModel::sameRoute(active, primary)) {
            chosen = active;
            candidates.append(active);
        }
    }
    const bool useAllModels = StudioPreferences::shared().useAllModelsEnabled();
    if (useAllModels && m_host.registry()) {
        ModelRegistry* registry = m_host.registry();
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
        const ModelTurn attempt = [this, candidate, mode, messages, taskPrompt, runRow](CancelToken token) {
            const AITextCallback onDelta = [this](const QString& text) { m_observer.appendModelReasoningDelta(text); };
            return AIClient::chatTask(&m_context, candidate, mode, messages, OllamaTools::definitions(taskPrompt), onDelta,
                                      aiRouteLogger(runRow), std::move(token));
        };
        // Its pieces arrive after this, posted to this thread.
        m_observer.beginModelTurn();
        // A vanished engine unwinds out of this await (AwaitingObjectGone).
        ModelStepOutcome outcome = co_await withStepTimeout(timeout, attempt, stop);
        if (std::holds_alternative<AIChatResult>(outcome))
            co_return outcome;
        lastError = outcome;
        if (stop.isCancelled())
            break;
        const qsizetype next = i + 1;
        if (chosen && next < candidates.size() && candidates[next].id == chosen->id) {
            m_observer.appendThought(AnsweringModel::callLabel(candidate) + QStringLiteral(" did not answer — asking ")
                                         + AnsweringModel::asked(*chosen) + QStringLiteral(", the model you chose…"),
                                     AgentThoughtPhase::route);
        } else if (useAllModels && candidates.size() >= 2) {
            m_observer.appendThought(QStringLiteral("Use All Models — ") + candidate.name
                              + QStringLiteral(" unavailable, trying next…"),
                                      AgentThoughtPhase::route);
        }
    }
    const ModelStepOutcome failure = *lastError;
    co_return failure;
}

AITextCallback ModelStepCaller::aiRouteLogger(RunRow runRow)
{
    // Copies of a weak pointer may be taken on any thread; it is read on the main one.
    // The loop's parts live as long as the context.
    const QPointer<QObject> weak(&m_context);
    ToolLiveStatus* const status = &m_loop.toolStatus();
    return [weak, status, runRow](const QString& text) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, status, text, runRow] {
                if (!weak || isKeyRelatedRouteText(text))
                    return;
                if (runRow)
                    status->appendRunRouteThought(*runRow, text);
                else
                    status->appendRouteThought(text);
            },
            Qt::QueuedConnection);
    };
}
