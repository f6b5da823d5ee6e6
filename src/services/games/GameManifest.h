#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>
#include <tl/expected.hpp>

// ".duzive-game.json", the small file every game folder carries: the engine (an id or an
// alias, as scaffolded), the game's name and its genre. The store and the views read a
// game's kind from it; only a scaffold writes it.
struct GameManifest {
    QString engine;
    QString name;
    QString genre;

    static constexpr const char* fileName = ".duzive-game.json";

    // The manifest in `folder` (the path used as given). None when the file is missing,
    // unreadable, no JSON object, or has no text "engine"; a missing name is the folder's
    // last component, a missing genre the empty text.
    static std::optional<GameManifest> read(const QString& folder);

    // Replaces the manifest in `folder`, whole and atomically: "engine", "name", "genre",
    // "updatedAt" (now, ISO-8601 UTC to the second) and then `extras`, which win over a
    // common key of the same name. Compact JSON, keys sorted. Done, else the platform's
    // words for the failure. Blocking: not on the main thread.
    static tl::expected<void, QString> write(const QString& folder, const QString& engine, const QString& name,
                                             const QString& genre, const QJsonObject& extras = {});

    bool operator==(const GameManifest&) const = default;
};
