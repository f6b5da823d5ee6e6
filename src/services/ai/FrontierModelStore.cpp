#include "services/ai/FrontierModelStore.h"

#include "platform/Text.h"

namespace FrontierModelStore {

namespace {

bool hasApiKey()
{
    return SecretCache::shared().lookup(QLatin1String(secretService), QLatin1String(Keys::apiKey)).hasSecret();
}

} // namespace

bool enabled()
{
    return Settings::enabled.value();
}

FrontierProvider provider()
{
    return frontierProviderFromRaw(Settings::provider.value())
        .value_or(FrontierProvider::gemini);
}

QString baseURL()
{
    const FrontierProvider current = provider();
    if (current == FrontierProvider::custom)
        return Settings::customBaseURL.value();
    return FrontierProviders::apiBase(current);
}

SecretKey apiKeySecret()
{
    return {QLatin1String(secretService), QLatin1String(Keys::apiKey)};
}

QString apiKey()
{
    return SecretCache::shared().read(QLatin1String(secretService), QLatin1String(Keys::apiKey)).value_or(QString());
}

void setApiKey(const QString& key, QObject* context, std::function<void(bool)> done)
{
    SecretCache& cache = SecretCache::shared();
    if (key.isEmpty())
        cache.remove(QLatin1String(secretService), QLatin1String(Keys::apiKey), context, std::move(done));
    else
        cache.set(QLatin1String(secretService), QLatin1String(Keys::apiKey), key, context, std::move(done));
}

bool isActive()
{
    return enabled() && hasApiKey() && !baseURL().isEmpty();
}

QString model()
{
    const QString stored = Text::trimmed(Settings::model.value());
    return stored.isEmpty() ? FrontierProviders::defaultModel(provider()) : stored;
}

QString modelForTurn(bool firstBuildTurn)
{
    if (Settings::advisorEnabled.value() && firstBuildTurn)
        return FrontierProviders::advisorModel(provider());
    if (Settings::fastMode.value())
        return FrontierProviders::fastModel(provider());
    return model();
}

QString statusSummary()
{
    if (!enabled())
        return QStringLiteral("Frontier model OFF — using local Ollama (limited quality).");
    if (!hasApiKey())
        return QStringLiteral("Frontier ON but no API key set.");
    if (baseURL().isEmpty())
        return QStringLiteral("Frontier ON but base URL missing (set Custom URL).");
    return QStringLiteral("Frontier ON — ") + FrontierProviders::displayName(provider())
        + QStringLiteral(" · ") + model();
}

} // namespace FrontierModelStore
