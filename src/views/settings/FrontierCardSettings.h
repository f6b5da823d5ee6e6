#pragma once

#include "services/ai/FrontierProvider.h"

#include <QString>

// How the remote-provider card reads its settings. The card shows a provider that was
// never stored, or whose stored text names none, as Anthropic, while the model client
// reads an absent provider as Gemini; the card stores the provider it shows the first
// time it writes anything, so a key typed for the provider on screen never goes to
// another one.
namespace FrontierCardSettings {

// The provider a stored raw text stands for on the card: anthropic unless it names one.
FrontierProvider providerFromRaw(const QString& raw);
// The stored provider as the card shows it.
FrontierProvider shownProvider();
// The base URL of a key test or workbench run: the provider's API base, or for custom
// the custom URL exactly as typed.
QString baseURL(FrontierProvider provider, const QString& customBaseURL);
// The typed model when not empty (untrimmed), else the provider's default model.
QString model(FrontierProvider provider, const QString& typedModel);

// Called before each write of the card: stores "anthropic" while no provider is stored.
void storeShownProviderIfAbsent();

} // namespace FrontierCardSettings
