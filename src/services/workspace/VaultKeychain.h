#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The key of each project's vault, one secret-store item per project, made on this
// machine the first time a vault operation asks for it. Blocking (the keyring may take
// as long as an unlock prompt): call from worker threads only.
namespace VaultKeychain {

inline constexpr char kService[] = "com.duzive.studio.project-vault";

// SHA-256 of the normalised root's UTF-8 bytes in lower-case hex: 64 characters.
QString accountID(const QString& projectRoot);

// The project's 32-byte key, created when there is none (or the stored one is not 32
// bytes); none when the store would not keep a new key.
std::optional<QByteArray> loadOrCreateKey(const QString& projectRoot);

} // namespace VaultKeychain
