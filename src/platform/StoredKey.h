#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A random 32-byte key kept in the secret store as the Base64 text of its bytes, made on
// this machine the first time it is asked for. The key never leaves the store except in
// memory, so what it seals or signs holds only on this machine, for this user.
//
// Blocking (the keyring may take as long as an unlock prompt): worker threads only.
namespace StoredKey {

// The key under (service, account). A new one is made and stored when the store has no
// item there, or one that does not decode to exactly 32 bytes; none when the store would
// not keep it. A read that failed (a locked or refusing keyring) gives none and never a
// new key: replacing a key that is merely unreadable now would void everything made with
// it. Calls are taken one at a time, so two first calls make one key.
std::optional<QByteArray> loadOrCreate(const QString& service, const QString& account);

} // namespace StoredKey
