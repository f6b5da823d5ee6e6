#include "services/workspace/VaultKeychain.h"

#include "platform/Crypto.h"
#include "platform/StoredKey.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace VaultKeychain {

QString accountID(const QString& projectRoot)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    return QString::fromLatin1(Crypto::sha256(root.toUtf8()).toHex());
}

std::optional<QByteArray> loadOrCreateKey(const QString& projectRoot)
{
    return StoredKey::loadOrCreate(QString::fromLatin1(kService), accountID(projectRoot));
}

} // namespace VaultKeychain
