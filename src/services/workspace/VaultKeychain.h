#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The key of each project's vault, one secret-store item per project (the Base64 text of
// its 32 bytes), made on this machine the first time a vault operation asks for it.
// Blocking (the keyring may take as long as an unlock prompt): call from worker threads
// only.
namespace VaultKeychain {

inline constexpr char kService[] = "com.duzive.studio.project-vault";

// SHA-256 of the normalised root's UTF-8 bytes in lower-case hex: 64 characters.
QString accountID(const QString& projectRoot);

// The project's 32-byte key. A new one is made and stored when the store has no item
// for the project, or an item that does not decode to exactly 32 bytes; none when the
// store would not keep it. A read that failed (a locked or refusing keyring) gives none
// and never a new key: replacing a key that is merely unreadable now would lock the
// project out of its vault. Calls are taken one at a time, so two first calls for a
// project make one key.
std::optional<QByteArray> loadOrCreateKey(const QString& projectRoot);

} // namespace VaultKeychain
