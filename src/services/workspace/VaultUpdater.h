#pragma once

#include <QString>

// The project's credential vault, as seen from a typed request. The tests read the
// request in lower case and change nothing.
namespace VaultUpdater {

// "show vault", "list vault", "vault entries".
bool looksLikeVaultListIntent(const QString& lower);
// The request hands over a password or a login to keep.
bool looksLikeCredentialIntent(const QString& lower);

} // namespace VaultUpdater
