/*
 * Turns the stored provider settings into the values the card shows and a key test uses, with
 * Anthropic as the fallback for the provider.
 */
#include "views/settings/FrontierCardSettings.h"

#include "services/ai/FrontierModelStore.h"

namespace FrontierCardSettings {

FrontierProvider providerFromRaw(const QString& raw)
{
    return frontierProviderFromRaw(raw).value_or(FrontierProvider::anthropic);
}

FrontierProvider shownProvider()
{
    return providerFromRaw(FrontierModelStore::Settings::provider.value());
}

// With openai chosen, a custom URL left over from earlier is ignored.
QString baseURL(FrontierProvider provider, const QString& customBaseURL)
{
    return provider == FrontierProvider::custom ? customBaseURL : FrontierProviders::apiBase(provider);
}

// Only an empty text gives the default: a single space counts as a typed model.
QString model(FrontierProvider provider, const QString& typedModel)
{
    return typedModel.isEmpty() ? FrontierProviders::defaultModel(provider) : typedModel;
}

void storeShownProviderIfAbsent()
{
    // A value that is no text reads as absent on both sides too.
    if (!FrontierModelStore::Settings::provider.stored())
        FrontierModelStore::Settings::provider.set(toRaw(FrontierProvider::anthropic));
}

} // namespace FrontierCardSettings
