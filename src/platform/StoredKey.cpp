/*
 * Loads a binary key kept as Base64 text in the shared secret store, or creates and stores one,
 * with a mutex making the read and the write one step within the process.
 */
#include "platform/StoredKey.h"

#include "platform/Crypto.h"
#include "platform/SecretStore.h"

#include <mutex>

namespace StoredKey {

namespace {

std::optional<QByteArray> storedKeyFrom(const SecretRead& stored)
{
    if (!stored.isFound())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(stored.secret.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != Crypto::kKeySize)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

std::optional<QByteArray> loadOrCreate(const QString& service, const QString& account)
{
    // Between reading "no key" and storing a new one, nobody else may store theirs.
    static std::mutex creation;
    std::lock_guard lock(creation);
    SecretStore& store = SecretStore::shared();
    const SecretRead stored = store.read(service, account);
    // A failed read may hide an existing key, so none is created over it.
    if (stored.isFailed())
        return std::nullopt;
    if (const std::optional<QByteArray> key = storedKeyFrom(stored))
        return key;
    const QByteArray key = Crypto::randomBytes(Crypto::kKeySize);
    // A key the store did not take is not handed out, since the next call could not load it again.
    if (key.size() != Crypto::kKeySize || !store.write(service, account, QString::fromLatin1(key.toBase64())))
        return std::nullopt;
    return key;
}

} // namespace StoredKey
