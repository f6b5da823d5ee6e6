#pragma once

#include "services/tools/SshLogin.h"

#include <QHash>
#include <functional>

// An SSH login that answers each command through `reply` (an error without one) and
// the host defaults a test lists; it reaches no host.
class FakeSshLogin final : public SshLogin {
public:
    using Reply = std::function<QString(const QString& host, const QString& user, const QString& command,
                                        const QString& identityFile, const QString& password, const CancelToken* cancel)>;

    explicit FakeSshLogin(Reply reply = {})
        : reply(std::move(reply))
    {
    }

    Reply reply;
    QHash<QString, HostDefaults> profiles;

    QString run(const QString& host, const QString& user, const QString& command, const QString& identityFile,
                const QString& password, const CancelToken* cancel) override
    {
        return reply ? reply(host, user, command, identityFile, password, cancel)
                     : QStringLiteral("Error: no SSH in this test");
    }
    HostDefaults hostDefaults(const QString& host) const override { return profiles.value(host); }
};
