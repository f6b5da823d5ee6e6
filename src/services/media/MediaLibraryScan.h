#pragma once

#include "services/media/MediaAsset.h"

#include <QList>
#include <QString>

// The media library as the folders hold it: the files under the Normal folder, the Adult
// folder and the rest of the output folder, newest first. It reads no file contents, only
// folder listings and modification dates. Blocking file work: worker threads only.
namespace MediaLibraryScan {

// Scans `normalDir`, then `adultDir` (adult entries), then `outputDir`. Folders named
// exactly "Normal" or "Adult" are skipped at every depth; each real folder is scanned
// once, so a link back into a scanned folder ends there. Files keep their scan order
// among equal modification dates.
QList<MediaAsset> scan(const QString& normalDir, const QString& adultDir, const QString& outputDir);

// The eight extensions the library lists (lower case).
bool isLibraryExtension(const QString& lowerSuffix);

} // namespace MediaLibraryScan
