#pragma once

#include "platform/Setting.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <tl/expected.hpp>

// The program's own source tree ("master") and its self-build sandboxes. Agents never
// write into the master: isProtectedMasterPath() is the guard every writer consults.
namespace SandboxManager {

// The sandbox made last, through activeSandboxPath(); an empty text counts as none.
inline const Setting<QString> activeSandboxSetting{"duzive.activeSandboxPath", QString()};

// "DUZIVE_SOURCE_ROOT" (tilde expanded) when set and not empty; else
// <data>/DUZIVE-Source when it exists; else <projects>/VirovedAruzaz.
QString masterPath();
// <data>/DUZIVE-Master-Copy: the reference copy of the master.
QString masterCopyPath();
// <data>/_sandbox_build/DUZIVE: the parent of all sandboxes.
QString sandboxBase();

// The sandbox made last; none when unset or empty.
std::optional<QString> activeSandboxPath();
// None or an empty text removes the key.
void setActiveSandboxPath(const std::optional<QString>& path);

// masterPath, masterCopyPath and <projects>/VirovedAruzaz, each standardised.
QStringList protectedMasterPaths();
bool isProtectedMasterPath(const QString& path);

// The refusal text for a write into the master.
QString blockWriteMessage(const QString& path);

// A lower-cased request to work on the program's own source.
bool looksLikeSelfBuildRequest(const QString& lower);
// "apply changes to master" and its two other phrasings.
bool looksLikeApplyToMaster(const QString& lower);

// The reference copy of the master, made once (never refreshed): its path, or why there
// is none (no master, or the copy failed). Copies a whole tree: worker threads only.
tl::expected<QString, QString> ensureMasterReferenceCopy();

// A new sandbox copy of the master, made the active one: the sandbox's path, or why not
// ("❌ …"). Copies the master into <sandboxBase>/<UTC time, "-" for ":">; a sandbox of the
// same second is never overwritten. Copies a whole tree: worker threads only.
tl::expected<QString, QString> prepareDuziveSelfBuild();

// Promotes a sandbox (none: the active one) over the master: the master is moved to
// "<master>.pre-apply-<seconds>", then the sandbox is copied to the master path; a copy
// that fails is removed and the master moved back. `applied` says whether the master is
// now the sandbox; `text` is the chat answer either way. Copies a whole tree: worker
// threads only.
struct ApplyResult {
    bool applied = false;
    QString text;
};
ApplyResult applyChangesToMaster(const std::optional<QString>& sandbox = std::nullopt);

} // namespace SandboxManager
