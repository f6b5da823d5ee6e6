#include "services/ai/FrontierModelStore.h"

#include "platform/SecretStore.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace FrontierModelStore {

namespace {

UserDefaults& defaults()
{
    return UserDefaults::standard();
}

bool flag(const char* key)
{
    return defaults().boolOr(QLatin1String(key), false);
}

} // namespace

bool enabled()
{
    return flag(Keys::enabled);
}

FrontierProvider provider()
{
    return frontierProviderFromRaw(defaults().stringOr(QLatin1String(Keys::provider)))
        .value_or(FrontierProvider::gemini);
}

QString baseURL()
{
    const FrontierProvider current = provider();
    if (current == FrontierProvider::custom)
        return defaults().stringOr(QLatin1String(Keys::customBaseURL));
    return FrontierProviders::apiBase(current);
}

QString apiKey()
{
    return SecretStore::shared()
        .read(QLatin1String(secretService), QLatin1String(Keys::apiKey))
        .value_or(QString());
}

bool setApiKey(const QString& key)
{
    SecretStore& store = SecretStore::shared();
    if (key.isEmpty())
        return store.remove(QLatin1String(secretService), QLatin1String(Keys::apiKey));
    return store.write(QLatin1String(secretService), QLatin1String(Keys::apiKey), key);
}

bool isActive()
{
    return enabled() && !apiKey().isEmpty() && !baseURL().isEmpty();
}

QString model()
{
    const QString stored = Text::trimmed(defaults().stringOr(QLatin1String(Keys::model)));
    return stored.isEmpty() ? FrontierProviders::defaultModel(provider()) : stored;
}

QString modelForTurn(bool firstBuildTurn)
{
    if (flag(Keys::advisorEnabled) && firstBuildTurn)
        return FrontierProviders::advisorModel(provider());
    if (flag(Keys::fastMode))
        return FrontierProviders::fastModel(provider());
    return model();
}

QString statusSummary()
{
    if (!enabled())
        return QStringLiteral("Frontier model OFF — using local Ollama (limited quality).");
    if (apiKey().isEmpty())
        return QStringLiteral("Frontier ON but no API key set.");
    if (baseURL().isEmpty())
        return QStringLiteral("Frontier ON but base URL missing (set Custom URL).");
    return QStringLiteral("Frontier ON — ") + FrontierProviders::displayName(provider())
        + QStringLiteral(" · ") + model();
}

} // namespace FrontierModelStore
