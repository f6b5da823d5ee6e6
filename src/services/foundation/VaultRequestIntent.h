#pragma once

#include <QString>

// The credential vault as seen from a typed request: two tests on the lower-cased
// request, changing nothing. Pure substring tests, so request understanding, the run's
// start and the vault itself share them.
namespace VaultRequestIntent {

// "show vault", "list vault", "vault entries".
bool looksLikeVaultListIntent(const QString& lower);
// The request hands over a password or a login to keep.
bool looksLikeCredentialIntent(const QString& lower);

} // namespace VaultRequestIntent
