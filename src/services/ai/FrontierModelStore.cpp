#include "services/ai/FrontierModelStore.h"

#include "platform/Text.h"

namespace FrontierModelStore {

namespace {

// A key still in the defaults moves to the secret store. The cache takes it at once, so
// this read already sees it; removing it from the defaults keeps it out of that file.
void movePlainApiKey()
{
    if (!Settings::plainApiKey.isSet())
        return;
    const auto plain = Settings::plainApiKey.stored();
    if (plain && !plain->isEmpty())
        SecretCache::shared().set(QLatin1String(secretService), QLatin1String(Keys::apiKey), *plain);
    Settings::plainApiKey.remove();
}

QString storedApiKey()
{
    movePlainApiKey();
    // Never waits on the main thread; a worker waits for the keyring.
    return SecretCache::shared().read(QLatin1String(secretService), QLatin1String(Keys::apiKey)).value().value_or(QString());
}

bool hasApiKey()
{
    return !storedApiKey().isEmpty();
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
    return storedApiKey();
}

void setApiKey(const QString& key, QObject* context, std::function<void(bool)> done)
{
    movePlainApiKey(); // a plain key found later must not overwrite this one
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
