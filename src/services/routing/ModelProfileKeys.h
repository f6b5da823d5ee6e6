#pragma once

#include "models/ModelProfile.h"
#include "platform/SecretCache.h"

#include <QJsonArray>
#include <QUuid>

// Where the keys of the model profiles live: the secret store, one entry per profile
// and key, never the user defaults. The stored profile list keeps the two key fields as
// empty texts, so its format does not change.
namespace ModelProfileKeys {

inline constexpr char secretService[] = "DUZIVE";

SecretKey apiKeySecret(const QUuid& profileID);
SecretKey fallbackApiKeySecret(const QUuid& profileID);

// The profile list as stored: every profile's JSON form with both keys empty.
QJsonArray withoutKeys(const QList<ModelProfile>& profiles);

// Fills the empty key fields of `profiles` from what `cache` knows already (starting to
// load what it does not). True when a field changed.
bool fillKnownKeys(QList<ModelProfile>& profiles, SecretCache& cache);

// Brings the secret store in line with the keys of `profiles`: a key that differs is
// stored, a key emptied by the user is removed. A key the cache does not know yet is
// left alone when the profile's field is empty (it may still be loading).
void storeKeys(const QList<ModelProfile>& profiles, SecretCache& cache);

} // namespace ModelProfileKeys
