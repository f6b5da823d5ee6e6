/*
 * Runs a model call against a time limit and gives its text only if it succeeded in time.
 */
#include "services/jobs/ModelCallRace.h"

#include "platform/Clock.h"
#include "services/ai/AIClient.h"

namespace ModelCallRace {

Deadline::Deadline(QObject* context, std::chrono::milliseconds limit) : m_passed(std::make_shared<bool>(false))
{
    // The callback holds its own copies of flag and token, so it needs no Deadline object. The
    // flag is set first, so whoever the cancel wakes already sees the limit as passed.
    m_timer = Clock::shared().singleShot(limit, context, [passed = m_passed, token = m_token] {
        *passed = true;
        token.cancel();
    });
}

QCoro::Task<std::optional<QString>> reply(QObject* context, Deadline deadline, ModelProfile profile,
                                          AIMessages messages)
{
    if (deadline.passed())
        co_return std::nullopt;
    const AIOutcome<AIChatResult> outcome
        = co_await AIClient::chatTask(context, profile, AgentMode::fast, messages, std::nullopt, AITextCallback(),
                                      AITextCallback(), deadline.token());
    if (deadline.passed() || !outcome.ok())
        co_return std::nullopt;
    co_return outcome.value().content;
}

} // namespace ModelCallRace
