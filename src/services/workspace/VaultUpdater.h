#pragma once

#include "services/workspace/VaultEntry.h"

#include <QString>
#include <optional>

class CancelToken;

// The project's credential vault, as seen from a typed request (VaultRequestIntent holds
// the two intent tests): the listing with every secret masked, and the save of a
// credential the request hands over. The listing and the save read the keyring and the
// save may log in over ssh: both block, so call them on a worker.
namespace VaultUpdater {

// The credential of the first of the six credential forms that the trimmed request holds,
// without an id or a date yet; none when no form fits. Pure.
std::optional<VaultEntry> parse(const QString& prompt);
// Whether processIfCredentialIntent would save something for the request (it is no
// list request, passes the intent test and fits a form). Pure: decides without saving.
bool handsOverCredential(const QString& prompt);

struct UpdateResult {
    VaultEntry saved;
    QString message; // the chat reply; never holds the secret
    std::optional<bool> verified; // none when no login was tried
    bool stored = true; // whether the vault now holds it
};
// Saves the credential the request hands over into the project vault; for an SSH entry
// with `verifySSH` it first tries the login ("echo vault-ok") and notes a success. None
// when the request hands over nothing. Blocking.
std::optional<UpdateResult> processIfCredentialIntent(const QString& prompt, const QString& projectRoot,
                                                      bool verifySSH, const CancelToken* cancel = nullptr);

// The vault's entries, newest first, each secret masked; or the empty-vault hint.
// Blocking.
QString formatVaultList(const QString& projectRoot);

} // namespace VaultUpdater
