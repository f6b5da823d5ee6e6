/*
 * Turns one typed prompt into a reply by one of two routes. current() takes a snapshot of the
 * settings and the active profile, runTask() adds the key inside the work function, and run()
 * picks the route and reduces the reply or error to one string. Because the direct route requires
 * a key, a request fresh from current() would take the ordinary route until the key is filled in.
 */
#include "views/settings/ModelWorkbench.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/AIClient.h"
#include "services/ai/FrontierChat.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/UsageAnalytics.h"
#include "views/settings/FrontierCardSettings.h"

namespace ModelWorkbench {

namespace {

QString errorText(const AIClientError& error)
{
    return QStringLiteral("Error: ") + error.description;
}

} // namespace

Request current(const ModelProfile& activeProfile, const QString& prompt)
{
    Request request;
    request.frontierEnabled = FrontierModelStore::Settings::enabled.value();
    // Set first, because the base URL and the model below are resolved for this provider.
    request.provider = FrontierCardSettings::shownProvider();
    request.baseURL
        = FrontierCardSettings::baseURL(request.provider, FrontierModelStore::Settings::customBaseURL.value());
    request.model = FrontierCardSettings::model(request.provider, FrontierModelStore::Settings::model.value());
    request.profile = activeProfile;
    request.prompt = prompt;
    return request;
}

bool takesDirectRoute(const Request& request)
{
    return request.frontierEnabled && !request.apiKey.isEmpty() && !request.baseURL.isEmpty();
}

QString run(const Request& request, const CancelToken* cancel)
{
    const AIMessages messages{{{QStringLiteral("role"), QStringLiteral("user")},
                               {QStringLiteral("content"), request.prompt}}};
    if (takesDirectRoute(request)) {
        const AIOutcome<AIChatResult> outcome = AIClient::providerChat(
            request.provider, request.baseURL, request.model, request.apiKey, AgentMode::max, messages, std::nullopt,
            {}, cancel);
        if (!outcome.ok())
            return errorText(outcome.error());
        const QString& content = outcome.value().content;
        // Recorded before the check for an empty reply, so such a reply counts too, with the
        // length of its own content and not of the "(empty response)" text.
        UsageAnalytics::record(request.model, Text::length(request.prompt), Text::length(content));
        return content.isEmpty() ? QStringLiteral("(empty response)") : content;
    }
    const AIOutcome<AIChatResult> outcome
        = AIClient::chat(request.profile, AgentMode::fast, messages, std::nullopt, {}, {}, cancel);
    if (!outcome.ok())
        return errorText(outcome.error());
    return outcome.value().content.isEmpty() ? QStringLiteral("(empty)") : outcome.value().content;
}

QCoro::Task<QString> runTask(QObject* context, Request request)
{
    // The lambda is mutable because the key goes into its own captured copy.
    auto work = [request](const CancelToken& cancel) mutable {
        request.apiKey = FrontierModelStore::apiKey();
        return run(request, &cancel);
    };
    co_return co_await runBlocking(context, std::move(work));
}

} // namespace ModelWorkbench
