#pragma once

#include <QString>
#include <memory>

class CancelToken;

// The SSH runner of the developer tools as the areas below it use it: resource
// governance and the project vault run one command on a host, request understanding
// reads what the host profiles say about a host. The developer tools implement it and
// the application registers it in the ServiceRegistry.
class SshLogin {
public:
    // What the SSH host profile file says about a host.
    struct HostDefaults {
        QString user;
        QString identityFile; // empty without one
    };

    virtual ~SshLogin() = default;

    // Runs `command` on `host` as `user` with the key file or the password when given,
    // host keys checked; blocks until it ends (worker threads only). The answer is in the
    // shell runner's form ("Error…" when the runner refused or ssh could not start).
    virtual QString run(const QString& host, const QString& user, const QString& command, const QString& identityFile,
                        const QString& password, const CancelToken* cancel) = 0;
    // Empty for a host without a profile.
    virtual HostDefaults hostDefaults(const QString& host) const = 0;

    // The registered login, or null.
    static std::shared_ptr<SshLogin> registered();
};
