/*
 * Collects the card's settings into a Request, then checks it with one blocking chat, directly
 * through run() or on the pool through runTask(). The settings are read only in current(), so a
 * later change does not alter a test under way.
 */
#include "views/settings/FrontierKeyTest.h"

#include "platform/RunBlocking.h"
#include "services/ai/FrontierChat.h"
#include "services/ai/FrontierModelStore.h"
#include "views/settings/FrontierCardSettings.h"

namespace FrontierKeyTest {

Request current(const QString& apiKey)
{
    const FrontierProvider provider = FrontierCardSettings::shownProvider();
    return Request{provider,
                   FrontierCardSettings::baseURL(provider, FrontierModelStore::Settings::customBaseURL.value()),
                   FrontierCardSettings::model(provider, FrontierModelStore::Settings::model.value()), apiKey};
}

QString run(const Request& request, const CancelToken* cancel)
{
    if (request.baseURL.isEmpty())
        return QStringLiteral("Set a base URL first.");
    const AIOutcome<QString> outcome
        = AIClient::chatSmokeTest(request.provider, request.baseURL, request.model, request.apiKey, cancel);
    if (!outcome.ok())
        return QStringLiteral("Failed: ") + outcome.error().description;
    return outcome.value();
}

QCoro::Task<QString> runTask(QObject* context, Request request)
{
    // The lambda owns a copy of the request, so the pool thread does not depend on the coroutine's
    // frame. The token it receives is passed on to the chat.
    auto test = [request](const CancelToken& cancel) { return run(request, &cancel); };
    co_return co_await runBlocking(context, std::move(test));
}

} // namespace FrontierKeyTest
