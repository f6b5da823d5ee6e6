#pragma once

#include <QByteArray>
#include <QString>

// A level file of a game: "levels/<name>.json", which the game's scripts load.
namespace GameLevel {

// The file name of a level: the name without spaces and without anything outside A-Z,
// a-z, 0-9, "_" and "-", then ".json" (".json" alone when nothing is left).
QString fileName(const QString& levelName);

// The level as JSON, one key per line indented by two spaces: "name", "description"
// (double quotes turned into single ones), "spawn", "enemies" and "objects" (one object
// each, on one line) and "goal"; no final line break. Every text is escaped as JSON, so
// any name reads back as given.
QByteArray json(const QString& levelName, const QString& description);

} // namespace GameLevel
