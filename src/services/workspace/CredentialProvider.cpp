/*
 * Finds the login for a host among the entries of a project's vault, and turns stored secrets into
 * bullets for listing. Both jobs ask ProjectVault for the entries on each call and keep nothing in
 * between.
 */
#include "services/workspace/CredentialProvider.h"

#include "platform/Text.h"
#include "services/workspace/ProjectVault.h"

#include <algorithm>

namespace CredentialProvider {

namespace {

// Secrets of 12 characters and more get the same mask, so their length stays hidden.
constexpr qsizetype kMaskLimit = 12;

bool isLoginCategory(VaultCategory category)
{
    return category == VaultCategory::sshKeys || category == VaultCategory::loginServices
        || category == VaultCategory::adminPasswords;
}

QString lowered(const std::optional<QString>& text)
{
    return text ? text->toLower() : QString();
}

ResolvedCredential resolvedFrom(const VaultEntry& entry)
{
    return ResolvedCredential{entry, entry.secret, std::nullopt};
}

} // namespace

std::optional<ResolvedCredential> credential(const QString& host, const QString& user,
                                             const std::optional<QString>& projectRoot, Purpose purpose)
{
    Q_UNUSED(purpose); // ssh is the only purpose
    // An empty host must stop here: an entry without a host is lowered to empty text too and would
    // match it.
    if (!projectRoot || projectRoot->isEmpty() || host.isEmpty())
        return std::nullopt;
    const QList<VaultEntry> entries = ProjectVault::loadEntries(*projectRoot);
    const QString wantedHost = host.toLower();
    const QString wantedUser = user.toLower();
    // A wanted user rules out only entries that name another one: for "deploy", an entry of "root"
    // is passed over, while one without a user fits.
    for (const VaultEntry& entry : entries) {
        const QString entryUser = lowered(entry.username);
        if (isLoginCategory(entry.category) && lowered(entry.host) == wantedHost
            && (wantedUser.isEmpty() || entryUser.isEmpty() || entryUser == wantedUser))
            return resolvedFrom(entry);
    }
    // Reached only when no login entry fitted, so a login entry late in the list still beats an
    // earlier entry of another kind.
    for (const VaultEntry& entry : entries) {
        if (lowered(entry.host) == wantedHost)
            return resolvedFrom(entry);
    }
    return std::nullopt;
}

QList<MaskedEntry> listMasked(const QString& projectRoot)
{
    QList<MaskedEntry> rows;
    for (const VaultEntry& entry : ProjectVault::loadEntries(projectRoot))
        rows.append(MaskedEntry{entry, maskedSecret(entry.secret)});
    return rows;
}

QString maskedSecret(const QString& secret)
{
    const qsizetype length = Text::length(secret);
    if (length < 3)
        return QStringLiteral("\u2022\u2022\u2022\u2022");
    return QString(std::min(length, kMaskLimit), QChar(0x2022));
}

} // namespace CredentialProvider
