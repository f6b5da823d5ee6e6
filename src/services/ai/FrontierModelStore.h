#pragma once

#include "services/ai/FrontierProvider.h"

#include <QString>

// The remote-provider settings. Every accessor reads the settings anew, so a change in
// the settings window applies to the next model turn. The API key lives in the secret
// store, not in the defaults.
namespace FrontierModelStore {

namespace Keys {
inline constexpr char enabled[] = "duzive.frontier.enabled";
inline constexpr char provider[] = "duzive.frontier.provider";
inline constexpr char customBaseURL[] = "duzive.frontier.customBaseURL";
inline constexpr char apiKey[] = "duzive.frontier.apiKey"; // account name in the secret store
inline constexpr char model[] = "duzive.frontier.model";
inline constexpr char fastMode[] = "duzive.frontier.fastMode";
inline constexpr char advisorEnabled[] = "duzive.frontier.advisorEnabled";
} // namespace Keys

// The secret-store service under which the key is kept.
inline constexpr char secretService[] = "DUZIVE";

bool enabled();
// The stored provider; gemini when unset or unknown.
FrontierProvider provider();
// The custom URL (as stored) for the custom provider, else the provider's fixed base.
QString baseURL();
// The key as stored (not trimmed); empty when none.
QString apiKey();
// Stores the key in the secret store (an empty key removes it); false when it failed.
bool setApiKey(const QString& key);
// Switched on, with a key and a base URL.
bool isActive();
// The stored model, trimmed, or the provider's default model.
QString model();
// The advisor model on a first build turn when the advisor is on, else the fast model
// in fast mode, else model().
QString modelForTurn(bool firstBuildTurn);
QString statusSummary();

} // namespace FrontierModelStore
