#pragma once

#include "services/cloud/CloudProjectCatalog.h"

#include <QList>
#include <QString>
#include <optional>

// The file work of a cloud project's scratch folder: the full snapshot that goes up and
// the pulled files that come down. Blocking: worker threads only.
namespace CloudProjectFolder {

// Build outputs and tool folders never go up: a part named exactly "build",
// "DerivedData", ".git", ".build", "node_modules", "__pycache__" or ".venv", or a path
// ending ".pyc", ".o", ".a" or ".app" (case-sensitive).
bool shouldSkipSnapshotPath(const QString& relativePath);

// Every eligible UTF-8 text file below `root` (hidden ones included), in listing order;
// none when the root cannot be listed. A link is followed only when its target lies
// inside the root, so that nothing outside the project (a key file) leaves the machine.
std::optional<QList<CloudProjectCatalog::FileChange>> snapshot(const QString& root);

// Why a pulled path may not be written below a folder (absolute, empty, or leaving the
// folder once "." and ".." are resolved); none when it may.
std::optional<QString> pathRefusal(const QString& relativePath);

// Writes the pulled files into `folder` (removed first when `replaceExisting`), each
// replaced whole. Every path is checked before anything is touched: one bad path fails
// the whole write with nothing changed, and no write follows a link out of the folder.
// Nothing when written, else why not; after a failure past the checks the folder may
// hold part of the files.
std::optional<QString> writePulled(const CloudProjectCatalog::PulledProject& pulled, const QString& folder,
                                   bool replaceExisting);

} // namespace CloudProjectFolder
