#pragma once

#include "services/tools/SshLogin.h"

// The SSH login over the SSH runner and host profiles.
class SSHHostLogin final : public SshLogin {
public:
    QString run(const QString& host, const QString& user, const QString& command, const QString& identityFile,
                const QString& password, const CancelToken* cancel) override;
    HostDefaults hostDefaults(const QString& host) const override;
};
