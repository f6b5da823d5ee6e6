#pragma once

#include "platform/SecretCache.h"
#include "platform/Setting.h"
#include "services/ai/FrontierProvider.h"

#include <QString>
#include <functional>

class QObject;

// The remote-provider settings. Every accessor reads the settings anew, so a change in
// the settings window applies to the next model turn. The API key lives in the secret
// store, not in the defaults; the questions about it (isActive, statusSummary) answer
// from SecretCache and never wait for the keyring, so they treat a key not loaded yet as
// no key and change when SecretCache::changed reports it.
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

// The user defaults behind the accessors below, which add the fallbacks that depend on
// the provider.
namespace Settings {
inline const Setting<bool> enabled{Keys::enabled, false};
// The provider's case name; gemini when unset or unknown.
inline const Setting<QString> provider{Keys::provider, QString()};
inline const Setting<QString> customBaseURL{Keys::customBaseURL, QString()};
// Blank means the provider's default model.
inline const Setting<QString> model{Keys::model, QString()};
inline const Setting<bool> fastMode{Keys::fastMode, false};
inline const Setting<bool> advisorEnabled{Keys::advisorEnabled, false};
// Where earlier versions kept the key in plain text; moved to the secret store on the
// first read that finds it.
inline const Setting<QString> plainApiKey{Keys::apiKey, QString()};
} // namespace Settings

// The secret-store service under which the key is kept.
inline constexpr char secretService[] = "DUZIVE";

bool enabled();
// The stored provider; gemini when unset or unknown.
FrontierProvider provider();
// The custom URL (as stored) for the custom provider, else the provider's fixed base.
QString baseURL();
// Where the key is kept, for loading it at start-up.
SecretKey apiKeySecret();
// The key as stored (not trimmed); empty when none. On a worker thread it waits for the
// keyring when the key is not loaded yet; on the main thread it never waits.
QString apiKey();
// Stores the key (an empty key removes it): the cache has it at once, the keyring
// shortly after; `done` learns on the main thread whether the keyring took it.
void setApiKey(const QString& key, QObject* context = nullptr, std::function<void(bool)> done = {});
// Switched on, with a key and a base URL. On the main thread a key not loaded yet counts
// as none; on a worker thread it waits for the keyring (a model turn asks it there).
bool isActive();
// The stored model, trimmed, or the provider's default model.
QString model();
// The advisor model on a first build turn when the advisor is on, else the fast model
// in fast mode, else model().
QString modelForTurn(bool firstBuildTurn);
QString statusSummary();

} // namespace FrontierModelStore
