#include "services/workspace/VaultKeychain.h"

#include "platform/Crypto.h"
#include "platform/SecretStore.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <mutex>

namespace VaultKeychain {

namespace {

std::optional<QByteArray> vaultKeyFrom(const SecretRead& stored)
{
    if (!stored.isFound())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(stored.secret.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != Crypto::kKeySize)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QString accountID(const QString& projectRoot)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    return QString::fromLatin1(Crypto::sha256(root.toUtf8()).toHex());
}

std::optional<QByteArray> loadOrCreateKey(const QString& projectRoot)
{
    // Between reading "no key" and storing a new one, nobody else may store theirs.
    static std::mutex creation;
    std::lock_guard lock(creation);
    SecretStore& store = SecretStore::shared();
    const QString service = QString::fromLatin1(kService);
    const QString account = accountID(projectRoot);
    const SecretRead stored = store.read(service, account);
    if (stored.isFailed())
        return std::nullopt;
    if (const std::optional<QByteArray> key = vaultKeyFrom(stored))
        return key;
    const QByteArray key = Crypto::randomBytes(Crypto::kKeySize);
    if (key.size() != Crypto::kKeySize || !store.write(service, account, QString::fromLatin1(key.toBase64())))
        return std::nullopt;
    return key;
}

} // namespace VaultKeychain
