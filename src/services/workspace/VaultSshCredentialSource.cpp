#include "services/workspace/VaultSshCredentialSource.h"

#include "services/workspace/CredentialProvider.h"

std::optional<QString> VaultSshCredentialSource::password(const QString& host, const QString& user,
                                                          const QString& projectRoot) const
{
    const std::optional<CredentialProvider::ResolvedCredential> found =
        CredentialProvider::credential(host, user, projectRoot, CredentialProvider::Purpose::ssh);
    if (!found)
        return std::nullopt;
    return found->password;
}
