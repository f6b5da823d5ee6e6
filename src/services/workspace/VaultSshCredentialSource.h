#pragma once

#include "services/remote/SshCredentialSource.h"

// The SSH runner's project credentials from the project vault (CredentialProvider), as
// the application registers them at start-up.
class VaultSshCredentialSource final : public SshCredentialSource {
public:
    std::optional<QString> password(const QString& host, const QString& user,
                                    const QString& projectRoot) const override;
};
