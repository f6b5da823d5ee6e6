#pragma once

#include <QString>
#include <memory>
#include <optional>

// The password of a stored project credential for (host, user), asked by the SSH runner
// when a run names a project. Registered in the ServiceRegistry; without one no
// credential matches.
class SshCredentialSource {
public:
    virtual ~SshCredentialSource() = default;
    virtual std::optional<QString> password(const QString& host, const QString& user,
                                            const QString& projectRoot) const = 0;

    // The registered source, or null.
    static std::shared_ptr<SshCredentialSource> registered();
};
