#pragma once

#include "services/distribution/AppStoreConnectAPIKey.h"

#include <QCoroTask>
#include <optional>

// The App Store Connect key in the secret store and its two dialogs. Main thread only:
// the dialogs are asked from coroutines there, and the key is read through the secret
// cache.
namespace AppDistributionService {

inline constexpr const char* kAppStoreConnectKeyService = "duzive.appdistribution";
inline constexpr const char* kAppStoreConnectKeyAccount = "appstoreconnect.api";

// Set once the optional key offer has been shown; lasts until the program ends.
// Read and written on the main thread only.
inline bool hasOfferedAPIKeyPromptThisLaunch = false;

// The stored key, or none (no entry, unreadable, or not a key).
QCoro::Task<std::optional<AppStoreConnectAPIKey>> loadAppStoreConnectAPIKey();

// The key dialog, filled with `existing`, else the stored key. An accepted entry is
// stored and returned, even when storing it fails.
QCoro::Task<std::optional<AppStoreConnectAPIKey>> promptForAppStoreConnectAPIKey(
    std::optional<AppStoreConnectAPIKey> existing);

// The stored key; else, once per launch, the offer to add one.
QCoro::Task<std::optional<AppStoreConnectAPIKey>> maybePromptForAppStoreConnectAPIKey();

} // namespace AppDistributionService
