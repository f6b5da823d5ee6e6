#pragma once

#include "services/workspace/VaultEntry.h"

#include <QList>
#include <QString>
#include <optional>

// The read side of the project vault for the rest of the program: which stored
// credential fits a login to a host, and what the vault holds with every secret masked.
// It never writes the vault, but loading it may create the project's key or seal a
// legacy plain file (ProjectVault). Blocking (the keyring): worker threads only.
namespace CredentialProvider {

// What the credential is wanted for; the SSH runner asks with `ssh`.
enum class Purpose { ssh };

// A vault entry ready for a login.
struct ResolvedCredential {
    VaultEntry entry;
    QString password;                   // the entry's secret
    std::optional<QString> identityFile; // never set: vault entries hold passwords
};

// One row of the masked listing.
struct MaskedEntry {
    VaultEntry entry;
    QString masked;
    bool operator==(const MaskedEntry&) const = default;
};

// The first entry, in stored order, of an SSH, login-service or admin-password entry
// for exactly this host (ignoring case) whose user is missing or equals `user` (any
// user when `user` is empty); else the first entry of any kind and user for exactly this
// host. A host whose name merely contains the requested one (or is contained in it) never
// fits: its password must not go to another machine. None without a project root
// (nothing is read then) and for an empty host.
std::optional<ResolvedCredential> credential(const QString& host, const QString& user,
                                             const std::optional<QString>& projectRoot, Purpose purpose);

// Every entry in stored order, each with its masked secret.
QList<MaskedEntry> listMasked(const QString& projectRoot);

// "••••" under 3 characters, else one bullet per character, at most 12.
QString maskedSecret(const QString& secret);

} // namespace CredentialProvider
