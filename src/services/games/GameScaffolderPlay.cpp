/*
 * Plays a game from its engine id and its folder: build turns the id into a play action and runs
 * the branch for it. A branch runs a shell command, hands the folder to the Godot launcher or the
 * ROM studio, serves it as a web page, or just returns instructions. The outcome comes back as a
 * ToolResult, and GameStore::play shows the start of its text as the status line. The cancel token
 * is passed on to the shell commands, the ROM run and the page opener. Nothing is remembered here
 * between calls.
 */
#include "services/games/GameScaffolder.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/Shell.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/games/GameCommandResult.h"
#include "services/games/GamePageOpener.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameTemplates.h"
#include "services/games/GodotLauncher.h"
#include "services/games/PreviewServers.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFileInfo>

namespace GameScaffolder {

namespace {

// Web games are served on 8765 to 9164.
constexpr PreviewServers::PortRange kWebPorts{8765, 400};

// A project.yml line "name: Racer" gives the scheme Racer: head keeps the first match and awk
// takes its second word. The pipe binds tighter than &&, so tail shortens the xcodebuild output
// alone and the xcodegen lines are kept whole.
ToolResult xcodeBuild(const QString& dir, const CancelToken* cancel)
{
    // The scheme is the first "name:" of project.yml, which the SceneKit template sets
    // to its type name.
    return GameCommandResult::of(ToolExecutor::runTerminalWithStatus(
        QStringLiteral("cd ") + Shell::quote(dir)
            + QStringLiteral(" && xcodegen generate 2>&1 && xcodebuild -scheme $(grep '^name:' project.yml | head -1 "
                             "| awk '{print $2}') -destination 'platform=macOS' build 2>&1 | tail -20"),
        std::nullopt, cancel));
}

ToolResult dotnetRun(const QString& dir, const CancelToken* cancel)
{
    // Hidden files are asked for too, so a project file whose name begins with a dot still counts.
    const QStringList projects = QDir(dir).entryList({QStringLiteral("*.csproj")}, QDir::Files | QDir::Hidden);
    if (!QFileInfo(dir).isDir() || projects.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: missing .csproj — regenerate Windows C# game scaffold"));
    // A missing SDK is answered as a success that carries the install steps, so a caller cannot
    // tell from ok that the game was started. The folder is appended after forHost, which keeps
    // the path out of the host wording.
    if (Executables::find(QStringLiteral("dotnet")).isEmpty()) {
        return ToolResult::success(
            PlatformWords::forHost(
                QStringLiteral(".NET SDK not found on this Mac.\nInstall: brew install --cask dotnet-sdk\nThen run: cd \""))
            + dir + QStringLiteral("\" && dotnet run"));
    }
    // The game's window stays until the player closes it.
    return GameCommandResult::of(ToolExecutor::runTerminalUntilClosed(
        QStringLiteral("cd ") + Shell::quote(dir) + QStringLiteral(" && dotnet run 2>&1 | tail -40"), dir,
        QStringLiteral("dotnet run"), cancel));
}

// The command has no cd of its own: .venv and main.py are relative and rely on dir being handed
// over as the folder to run in. The environment is created on the first run and reused while its
// python3 is executable. The && between the groups keeps main.py from starting when the
// environment or the install failed.
ToolResult pygameRun(const QString& dir, const CancelToken* cancel)
{
    // The distribution's pygame is used through the system packages; pip only when the
    // environment cannot import it.
    return GameCommandResult::of(ToolExecutor::runTerminalUntilClosed(
        QStringLiteral("{ [ -x .venv/bin/python3 ] || python3 -m venv --system-site-packages .venv; } && "
                       "{ .venv/bin/python3 -c 'import pygame' >/dev/null 2>&1 || .venv/bin/python3 -m pip install -q pygame; } && "
                       ".venv/bin/python3 main.py"),
        dir, QStringLiteral("pygame"), cancel));
}

// Starts nothing: the instructions are the whole result, returned as a success.
ToolResult unityText(const QString& dir)
{
    return ToolResult::success(QStringLiteral("Unity projects require Unity Hub — no instant ▶ Play in browser.\n1. Install Unity Hub: "
                          "https://unity.com/download\n2. Open this folder as a 3D project in Unity Hub\n"
                          "3. Or recreate with Web 3D / Pac-Man 2D for instant browser play\nPath: ")
        + dir);
}

} // namespace

ToolResult build(const QString& engine, const QString& path, const CancelToken* cancel)
{
    const QString dir = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    // An engine without a play action is not an error: the folder's listing is returned instead.
    const std::optional<PlayAction> action = playAction(engine);
    if (!action)
        return GameCommandResult::of(ToolExecutor::runTerminalWithStatus(QStringLiteral("ls -la"), dir, cancel));
    switch (*action) {
    case PlayAction::openInGodot:
        return launchGodot(dir);
    // The controls are looked up by the scaffold's engine id, not by the name passed in. A name
    // that maps to no scaffold gives an empty id, hence no controls line.
    case PlayAction::webPreview:
        return launchWebGame(dir, QStringLiteral("index.html"),
                             GameTemplates::webControls(scaffoldEngine(scaffoldKey(engine)).value_or(QString())),
                             cancel);
    case PlayAction::xcodeBuild:
        return xcodeBuild(dir, cancel);
    case PlayAction::dotnetRun:
        return dotnetRun(dir, cancel);
    case PlayAction::pygame:
        return pygameRun(dir, cancel);
    case PlayAction::romRun:
        return GameROMStudio::run(dir, cancel);
    case PlayAction::unityText:
        return unityText(dir);
    }
    // Reached just when the action holds none of the listed values; a new PlayAction needs its own
    // case above.
    return {};
}

ToolResult launchGodot(const QString& dir)
{
    // The launcher gets the project file, not the folder, and isFile also turns away a folder of
    // that name.
    const QString project = PathText::join(dir, QStringLiteral("project.godot"));
    if (!QFileInfo(project).isFile())
        return ToolResult::failure(QStringLiteral("Error: missing project.godot — regenerate this game"));
    return GodotLauncher::open(project);
}

ToolResult launchWebGame(const QString& dir, const QString& entry, const QString& controls, const CancelToken* cancel)
{
    if (!QFileInfo(PathText::join(dir, entry)).isFile())
        return ToolResult::failure(QStringLiteral("Error: missing ") + entry + QStringLiteral(" in ") + dir);
    const PreviewServers::Served served = PreviewServers::serve(
        {dir, kWebPorts, PreviewServers::hashedPort(dir, kWebPorts), QStringLiteral("game"), false});
    if (!served.ok())
        return ToolResult::failure(QStringLiteral("❌ Could not start the game server: ") + served.error);
    // The address uses the port the server reports, not the hashed one that was asked for, since
    // the two need not be equal.
    const QString url = QStringLiteral("http://127.0.0.1:") + QString::number(served.port) + QLatin1Char('/') + entry;
    QString text = QStringLiteral("✅ Game server ") + url;
    // The controls and the server's note each take a line of their own when there is one; empty
    // ones are skipped so that the text has no blank lines.
    if (!controls.isEmpty())
        text += QLatin1Char('\n') + controls;
    if (!served.note.isEmpty())
        text += QLatin1Char('\n') + served.note;
    // The game is served: a browser that could not be opened only changes where the player
    // goes, which the opener's lines say.
    return ToolResult::success(text + QLatin1Char('\n') + GamePageOpener::open(url, cancel).text);
}

} // namespace GameScaffolder
