/*
 * Builds the file set of a new game for each engine, in memory: nothing is written to disk here.
 * Each public builder prepares the placeholder values with textValues, adds engine-specific ones
 * where needed, and lets filesFrom pair target paths with filled-in template texts. The target
 * names matter beyond this code, because GameScaffolder's play commands and
 * GameStore::detectEngine look for some of them. webControls stands apart: it gives the controls
 * line shown when a web game starts.
 */
#include "services/games/GameTemplates.h"

#include "models/GameEngineIds.h"

#include "services/games/GameScaffolder.h"
#include "services/games/GameTemplateText.h"

#include <QRegularExpression>

namespace GameTemplates {

namespace {

using Values = AppTemplateText::Values;
using namespace GameTemplateText;

// The forms of the name and genre that the templates use.
Values textValues(const QString& display, const QString& genre)
{
    // The same two texts are offered in several escapings, and the template picks one by its
    // placeholder. For a name with a double quote in it, __DISPLAY_STR__ has a backslash before
    // the quote, __DISPLAY_HTML__ has an entity, and __DISPLAY__ has it unchanged. A template must
    // use the form that fits the place, since nothing checks it here.
    return {{QStringLiteral("__DISPLAY__"), display},
            {QStringLiteral("__GENRE__"), genre},
            {QStringLiteral("__DISPLAY_STR__"), codeString(display)},
            {QStringLiteral("__GENRE_STR__"), codeString(genre)},
            {QStringLiteral("__DISPLAY_HTML__"), htmlText(display)},
            {QStringLiteral("__GENRE_HTML__"), htmlText(genre)},
            {QStringLiteral("__DISPLAY_LINE__"), commentLine(display)},
            {QStringLiteral("__GENRE_LINE__"), commentLine(genre)}};
}

// Each entry is a target path in the game's folder followed by the resource's name. With folder
// godot, the entry scenes/Main.tscn and Main.tscn reads godot/Main.tscn. The files keep the order
// of the entries.
ProjectFileSet filesFrom(const QString& folder, const QList<std::pair<QString, QString>>& entries,
                         const Values& values)
{
    ProjectFileSet files;
    for (const auto& [path, resource] : entries)
        files.append({path, GameTemplateText::read(folder + QLatin1Char('/') + resource, values)});
    return files;
}

// Level files are data that game scripts parse, so the genre goes through the JSON
// serializer; the keys keep the order game scripts expect to read.
QString firstLevel(const QString& genre)
{
    // Built by hand because Qt's JSON objects sort their keys. jsonString brings its own quotes,
    // so the literal has none around the description, and an empty genre still gives valid JSON.
    return QStringLiteral("{\"name\":\"Level 1\",\"description\":") + jsonString(genre)
        + QStringLiteral(",\"spawn\":[0,2,0],\"goal\":[15,2,15]}");
}

// A Swift identifier for the app's entry type: a folder name may hold "-" or begin with
// a digit, which a type name may not.
QString swiftIdentifier(const QString& typeName)
{
    static const QRegularExpression notIdentifier(QStringLiteral("[^A-Za-z0-9_]"));
    // The name 3d-maze first becomes 3d_maze and then _3d_maze. The empty check comes before
    // front(), which needs at least one character, and turns an empty name into a single
    // underscore.
    QString identifier = QString(typeName).replace(notIdentifier, QStringLiteral("_"));
    if (identifier.isEmpty() || identifier.front().isDigit())
        identifier.prepend(QLatin1Char('_'));
    return identifier;
}

} // namespace

// Just the first character changes, so mazeRun becomes MazeRun. Dashes and leading digits stay,
// which is why Swift code takes the result through swiftIdentifier.
QString sceneKitTypeName(const QString& name)
{
    if (name.isEmpty())
        return name;
    return name.front().toUpper() + name.mid(1);
}

ProjectFileSet godot3D(const QString& display, const QString& genre)
{
    ProjectFileSet files = filesFrom(QStringLiteral("godot"),
                                     {{QStringLiteral("project.godot"), QStringLiteral("project.godot")},
                                      {QStringLiteral("scenes/Main.tscn"), QStringLiteral("Main.tscn")},
                                      {QStringLiteral("scripts/Player.gd"), QStringLiteral("Player.gd")},
                                      {QStringLiteral("scripts/GameManager.gd"), QStringLiteral("GameManager.gd")}},
                                     textValues(display, genre));
    // The level is made in code, not from a resource, and is added between two filesFrom calls so
    // that it comes before the README and the run script.
    files.append({QStringLiteral("levels/level1.json"), firstLevel(genre)});
    files += filesFrom(QStringLiteral("godot"),
                       {{QStringLiteral("README.md"), QStringLiteral("README.md")},
                        {QStringLiteral("run_game.sh"), QStringLiteral("run_game.sh")}},
                       textValues(display, genre));
    return files;
}

ProjectFileSet web3DGame(const QString& display, const QString& genre)
{
    return filesFrom(QStringLiteral("web3d"),
                     {{QStringLiteral("index.html"), QStringLiteral("index.html")},
                      {QStringLiteral("game.js"), QStringLiteral("game.js")},
                      {QStringLiteral("README.md"), QStringLiteral("README.md")}},
                     textValues(display, genre));
}

// Other ids give an empty text, for which launchWebGame leaves the line out.
QString webControls(const QString& engineId)
{
    // As each template's own page says (its heads-up line and its start overlay).
    if (engineId == QLatin1String(GameEngineIds::pacman2d))
        return QStringLiteral("Pac-Man: arrow keys");
    if (engineId == QLatin1String(GameEngineIds::web3d))
        return QStringLiteral("Web 3D: click screen then WASD + mouse");
    return {};
}

ProjectFileSet swiftSceneKitGame(const QString& name, const QString& display, const QString& genre)
{
    const QString type = sceneKitTypeName(name);
    Values values = textValues(display, genre);
    values += {{QStringLiteral("__TYPE__"), type},
               {QStringLiteral("__SWIFT_TYPE__"), swiftIdentifier(type)},
               {QStringLiteral("__DISPLAY_SWIFT__"), escapedForDoubleQuotes(display)},
               {QStringLiteral("__GENRE_SWIFT__"), escapedForDoubleQuotes(genre)}};
    return filesFrom(QStringLiteral("scenekit"),
                     {{QStringLiteral("project.yml"), QStringLiteral("project.yml")},
                      {QStringLiteral("Sources/") + type + QStringLiteral("App.swift"), QStringLiteral("App.swift")},
                      {QStringLiteral("Sources/GameView.swift"), QStringLiteral("GameView.swift")},
                      {QStringLiteral("README.md"), QStringLiteral("README.md")}},
                     values);
}

ProjectFileSet windowsCSharpGame(const QString& name, const QString& display, const QString& genre)
{
    // One sanitized name serves as both the project file's name and the __NS__ value, so the two
    // always agree. dotnetRun and detectEngine search by the .csproj ending and do not depend on
    // the name.
    const QString ns = GameScaffolder::sanitizeProjectNameForCSharp(name);
    Values values = textValues(display, genre);
    values.append({QStringLiteral("__NS__"), ns});
    return filesFrom(QStringLiteral("windows"),
                     {{ns + QStringLiteral(".csproj"), QStringLiteral("Game.csproj")},
                      {QStringLiteral("Program.cs"), QStringLiteral("Program.cs")},
                      {QStringLiteral("GameForm.cs"), QStringLiteral("GameForm.cs")},
                      {QStringLiteral("README.md"), QStringLiteral("README.md")}},
                     values);
}

ProjectFileSet unity3DStub(const QString& display, const QString& genre)
{
    // PlayerController.cs has to stay at this path: detectEngine knows a Unity folder without a
    // manifest by it.
    return filesFrom(QStringLiteral("unity"),
                     {{QStringLiteral("README.md"), QStringLiteral("README.md")},
                      {QStringLiteral("Assets/Scripts/PlayerController.cs"), QStringLiteral("PlayerController.cs")},
                      {QStringLiteral("Assets/Scripts/GameManager.cs"), QStringLiteral("GameManager.cs")}},
                     textValues(display, genre));
}

ProjectFileSet pygame2D(const QString& display, const QString& genre)
{
    // pygameRun starts main.py by name, and detectEngine looks for it too. The run installs pygame
    // directly and does not read requirements.txt.
    return filesFrom(QStringLiteral("pygame"),
                     {{QStringLiteral("main.py"), QStringLiteral("main.py")},
                      {QStringLiteral("requirements.txt"), QStringLiteral("requirements.txt")},
                      {QStringLiteral("README.md"), QStringLiteral("README.md")}},
                     textValues(display, genre));
}

// There is no genre here, so any genre placeholder in these templates is replaced by empty text.
// The name pacman.js must stay, as detectEngine tells this game from the 3D web one by it.
ProjectFileSet pacman2D(const QString& display)
{
    return filesFrom(QStringLiteral("pacman"),
                     {{QStringLiteral("index.html"), QStringLiteral("index.html")},
                      {QStringLiteral("pacman.js"), QStringLiteral("pacman.js")},
                      {QStringLiteral("README.md"), QStringLiteral("README.md")}},
                     textValues(display, QString()));
}

} // namespace GameTemplates
