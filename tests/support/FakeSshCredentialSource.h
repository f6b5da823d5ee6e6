/*
 * Looks passwords up in a public map that a test fills.
 */
#pragma once

#include "services/remote/SshCredentialSource.h"

#include <QMap>
#include <QStringList>

// Stored passwords keyed by {host, user, project root}.
class FakeSshCredentialSource final : public SshCredentialSource {
public:
    QMap<QStringList, QString> passwords;

    std::optional<QString> password(const QString& host, const QString& user, const QString& projectRoot) const override
    {
        // All three parts must match exactly, in this order. A stored empty password still comes
        // back as a value, unlike a missing key.
        const auto found = passwords.constFind({host, user, projectRoot});
        return found == passwords.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
};
