#pragma once

#include "platform/SecretCache.h"

#include <QString>
#include <functional>

class QObject;

// The media studio's service keys (ElevenLabs speech, the Meshy 3D service). They live in
// the secret store (service "DUZIVE", the key's name as account), never in the user
// defaults or a log. A key that an older version left in the defaults moves to the
// secret store the first time it is asked for.
namespace MediaApiKeys {

inline constexpr char kElevenLabsApiKey[] = "media.elevenLabsApiKey";
inline constexpr char kMeshyApiKey[] = "media.meshyApiKey";

SecretKey secret(const char* name);

// The stored key; empty when none. On a worker it waits for the keyring; on the main
// thread it answers from the cache only.
QString read(const char* name);
// What the main thread knows of the key right now (never blocks).
SecretCache::Lookup lookup(const char* name);
// Stores the text unchanged; an empty text removes the key. `done` learns on the main
// thread whether the secret store took it.
void write(const char* name, const QString& key, QObject* context = nullptr, std::function<void(bool)> done = {});

} // namespace MediaApiKeys
