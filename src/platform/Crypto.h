#pragma once

#include <QByteArray>
#include <optional>

// AES-256-GCM, SHA-256 and HMAC-SHA256 on OpenSSL.
namespace Crypto {

inline constexpr int kKeySize = 32;
inline constexpr int kNonceSize = 12;
inline constexpr int kTagSize = 16;

// The combined form: nonce (12) + ciphertext + tag (16). A random nonce per call.
// Empty result only for a key that is not 32 bytes.
QByteArray seal(const QByteArray& plaintext, const QByteArray& key);
// Nothing for a wrong key, a short input or any changed byte: never garbage.
std::optional<QByteArray> open(const QByteArray& combined, const QByteArray& key);
QByteArray sha256(const QByteArray& data);
// HMAC-SHA256 of `data` under `key`: 32 bytes.
QByteArray hmacSha256(const QByteArray& data, const QByteArray& key);
// Compares two byte strings in time that does not depend on where they differ, so that a
// guessed MAC learns nothing from how fast it was refused.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b);
QByteArray randomBytes(int count);

} // namespace Crypto
