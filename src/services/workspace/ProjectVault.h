#pragma once

#include "services/workspace/VaultEntry.h"

#include <QList>
#include <QString>
#include <optional>

// A project's credential vault: ".vault/credentials.map.enc" in the project, the
// AES-256-GCM sealed JSON {"version": 1, "entries": [...]}, its key in the secret store
// (VaultKeychain). No cache: every call fetches the key and reads the whole file. Every
// call blocks on the keyring: worker threads only. Calls are taken one at a time in this
// process, so a change never loses another that ran at the same moment. An empty root has
// no vault: it loads as empty and every change returns false, with no key made.
namespace ProjectVault {

// Posted on the NotificationHub once a change of a project's vault was saved, with the
// project's folder, as given to the change, under "projectRoot": the views that list a
// vault read it again.
inline constexpr char changedNotification[] = "duzive.vaultChanged";

QString encryptedMapPath(const QString& projectRoot);

// The entries in stored order; empty when the vault is empty, missing or unreadable. A
// plain "credentials.map.json" beside the vault (the unsealed form of earlier versions)
// is never read: anything that can write into the project could have planted it. It is
// left in place and named in the log (once per run) and by strayPlainMapPath().
QList<VaultEntry> loadEntries(const QString& projectRoot);

// The plain "credentials.map.json" in the project's ".vault" folder, when one is there.
std::optional<QString> strayPlainMapPath(const QString& projectRoot);

// Replaces the stored list; false when no key, no folder or no write.
bool saveEntries(const QList<VaultEntry>& entries, const QString& projectRoot);

// Replaces the entry with the same id, else the first that matches it (same host and
// the same or a missing user; in every other case the same name regardless of case), in its place;
// else appends it. False when the save failed. A vault file that this key cannot open
// is renamed aside ("credentials.map.enc.damaged-<time>", never deleted: another key
// may still open it) and the change starts from an empty vault; false when it could not
// be moved.
bool upsert(const VaultEntry& entry, const QString& projectRoot);

// Removes every entry with this id and saves the rest; true when nothing had that id.
// Load, removal and save are one step, so no change made meanwhile is lost.
bool removeEntry(const QString& id, const QString& projectRoot);

// Whether `incoming` replaces `existing` (the match rule above).
bool matches(const VaultEntry& existing, const VaultEntry& incoming);

} // namespace ProjectVault
