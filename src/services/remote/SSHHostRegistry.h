#pragma once

#include <QHash>
#include <QString>
#include <optional>

// Turns a host name or short alias into everything a remote command needs, from the
// host profile file "host_profiles.json" in the application-support folder (read on
// every call, never written) or from the built-in fallback. Stateless; any thread.
namespace SSHHostRegistry {

struct SSHHostProfile {
    QString user;
    QString auth; // "password": the password is read from passwordFile; else key auth
    std::optional<QString> identityFile;
    std::optional<QString> passwordFile;
    std::optional<QString> resolveHost;
    std::optional<QString> gcpInstance;
    std::optional<QString> gcpZone;

    bool operator==(const SSHHostProfile&) const = default;
};

struct ResolvedTarget {
    QString host;
    QString user;
    QString identityFile; // normalised, or empty
    QString password;     // from the password file, or empty
    QString gcpInstance;
    QString gcpZone;

    bool operator==(const ResolvedTarget&) const = default;
};

QString profilePath();

// The file as a map from lower-cased alias to profile; empty when the file is missing,
// unreadable or any part of it fails to decode.
QHash<QString, SSHHostProfile> loadProfiles();

QString readPassword(const SSHHostProfile& profile);

// The built-in profile for a host that has none in the file.
SSHHostProfile defaultGuess(const QString& host);

ResolvedTarget resolve(const QString& hostOrAlias);

// Several lines for the user or a model; never shows the password.
QString describe(const QString& hostOrAlias);

} // namespace SSHHostRegistry
