#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QString>

// A macOS torrent client front end over a simulated engine: magnet and torrent links,
// a download queue with pause, resume and remove; eight files. It also holds the
// project.yml builder the calculator, torrent, moon flight and bootstrap templates share.
namespace BitTorrentTemplate {

// An empty `display` becomes "BitTorrent".
ProjectFileSet files(const QString& name, const QString& display);

// The shared xcodegen description (bundle prefix "com.duzive"; no final line feed).
QString projectYml(const QString& structName, const QString& name, const QString& display);

} // namespace BitTorrentTemplate
