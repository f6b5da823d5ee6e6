/*
 * Asks the profile's fallback model what a running build still lacks and returns its trimmed
 * answer or nothing. reviewCompletenessTask() runs the blocking reviewCompleteness() through
 * runBlocking(), and both ask isReviewStep() first, so other steps cost neither a model call nor a
 * pool job. A step without review, a failed call and a short answer look alike to the caller: an
 * empty optional.
 */
#include "services/routing/SuperMaxEnsemble.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/AIClient.h"

namespace SuperMaxEnsemble {

namespace {

// The reviewer's answer counts only when it says more than a short refusal would.
constexpr qsizetype kShortestUsefulReview = 21;

AIMessages reviewConversation(const QString& userTask, const QString& lastAction, int step)
{
    // Both texts are cut from the end, to 2000 and 1500 characters, which bounds the prompt
    // however long the run gets.
    const QString user = QStringLiteral("USER TASK: ") + Text::prefix(userTask, 2000) + QStringLiteral("\nSTEP: ")
        + QString::number(step) + QStringLiteral("\nLAST ACTION: ") + Text::prefix(lastAction, 1500)
        + QStringLiteral("\nWhat is still missing for a complete shippable build?");
    return {{{QStringLiteral("role"), QStringLiteral("system")},
             {QStringLiteral("content"), QString::fromUtf8(reviewerPrompt)}},
            {{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), user}}};
}

} // namespace

bool isReviewStep(const ModelProfile& profile, int step)
{
    if (!profile.smartRoute || profile.fallbackURL.isEmpty())
        return false;
    // True for steps 1, 10, 20 and so on; step 0 passes too, as its remainder is 0.
    return step == 1 || step % 10 == 0;
}

std::optional<QString> reviewCompleteness(const ModelProfile& profile, const QString& userTask,
                                          const QString& lastAction, int step, const CancelToken* cancel)
{
    if (!isReviewStep(profile, step))
        return std::nullopt;
    const auto outcome = AIClient::chat(profile.fallbackProfile(), AgentMode::max,
                                        reviewConversation(userTask, lastAction, step), std::nullopt, {}, {}, cancel);
    if (!outcome.ok())
        return std::nullopt;
    const QString review = Text::trimmed(outcome.value().content);
    // Measured after trimming, so padding does not count: 20 characters are dropped, 21 are kept.
    if (Text::length(review) < kShortestUsefulReview)
        return std::nullopt;
    return review;
}

QCoro::Task<std::optional<QString>> reviewCompletenessTask(QObject* context, ModelProfile profile, QString userTask,
                                                           QString lastAction, int step, CancelToken cancel)
{
    if (!isReviewStep(profile, step))
        co_return std::nullopt;
    // The job owns copies of its input, so it does not depend on the coroutine's parameters while
    // it runs on another thread.
    auto review = [profile, userTask, lastAction, step](const CancelToken& token) {
        return reviewCompleteness(profile, userTask, lastAction, step, &token);
    };
    std::optional<QString> result = co_await runBlocking(context, std::move(review), cancel);
    co_return result;
}

} // namespace SuperMaxEnsemble
