#include "services/workspace/VaultKeychain.h"

#include "platform/Crypto.h"
#include "platform/SecretStore.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace VaultKeychain {

QString accountID(const QString& projectRoot)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    return QString::fromLatin1(Crypto::sha256(root.toUtf8()).toHex());
}

std::optional<QByteArray> loadOrCreateKey(const QString& projectRoot)
{
    // The secret store keeps text, so the raw key bytes are kept in base64.
    SecretStore& store = SecretStore::shared();
    const QString service = QString::fromLatin1(kService);
    const QString account = accountID(projectRoot);
    if (const std::optional<QString> stored = store.read(service, account)) {
        const QByteArray key = QByteArray::fromBase64(stored->toLatin1());
        if (key.size() == Crypto::kKeySize)
            return key;
    }
    const QByteArray key = Crypto::randomBytes(Crypto::kKeySize);
    if (key.size() != Crypto::kKeySize || !store.write(service, account, QString::fromLatin1(key.toBase64())))
        return std::nullopt;
    return key;
}

} // namespace VaultKeychain
