/*
 * Keeps the list of games in step with the Games folder and runs the user's actions on them. Most
 * actions are coroutines of one shape: beginWork, slow work on a worker through runBlocking, then
 * endWork with the outcome as the status line. The list changes through setProjects and the status
 * through setStatus, which signal real changes only. Workers get copies of paths and names and
 * never touch the members, so the list, status and counter need no lock. Deleting asks through
 * confirm first and leaves the busy counter alone.
 */
#include "services/games/GameStore.h"

#include "models/GameEngineIds.h"
#include "platform/Dialogs.h"
#include "platform/NotificationHub.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/docs/ProjectDocStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PermissionWatcher.h"
#include "services/foundation/PlatformWords.h"
#include "services/games/GameDeliverables.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameScaffolder.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <filesystem>
#include <system_error>

namespace {

// Removes a folder and everything in it; why not, when it could not.
std::optional<QString> removeFolder(const QString& path)
{
    // With an error_code argument remove_all reports a failure instead of throwing. A folder that
    // is already gone is no error, so deleting it counts as done. After a failure part of the
    // contents may already have been removed.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error)
        return QString::fromStdString(error.message());
    return std::nullopt;
}

// The relative path may go through subfolders, and a folder of that name counts as well as a file.
bool exists(const QString& folder, const char* relative)
{
    return QFileInfo::exists(PathText::join(folder, QLatin1String(relative)));
}

} // namespace

GameStore::GameStore(QObject* parent)
    : QObject(parent)
{
    // The hub posts other names too, so the handler filters by name. The queued connection runs it
    // later from the event loop of the store's thread, whichever thread posted.
    connect(
        &NotificationHub::shared(), &NotificationHub::posted, this,
        [this](const QString& name, const QVariantMap&) {
            if (name == QLatin1String(PermissionWatcher::kPermissionRestored))
                reloadAfterPermissionRestored();
        },
        Qt::QueuedConnection);
}

GameStore::~GameStore()
{
    m_cancel.cancel();
}

QString GameStore::gamesFolder()
{
    DuziveInstallLayout::loadIfNeeded();
    return PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("Games"));
}

void GameStore::reloadAfterPermissionRestored()
{
    DuziveInstallLayout::loadIfNeeded();
    const std::optional<DuziveInstallLayout::Layout> layout = DuziveInstallLayout::cached();
    // The list is reloaded once both the app bundle and the projects folder can be seen; until
    // then it stays as it is.
    if (layout && QFileInfo::exists(layout->appBundlePath) && QFileInfo::exists(layout->projectsPath))
        reloadFromDisk();
}

void GameStore::reloadFromDisk()
{
    // The result of mkpath is not looked at, because the check below covers a folder that could
    // not be made.
    QDir().mkpath(gamesFolder());
    const QDir games(gamesFolder());
    if (!games.exists() || !games.isReadable())
        return;
    // Plain files are listed here as well and dropped below by isDir, which follows links, so a
    // link to a folder is taken as a game.
    QStringList names = games.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Code-point order, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });

    QList<GameProject> listed;
    QSet<QString> taken;
    for (const QString& name : std::as_const(names)) {
        const QString path = PathText::join(gamesFolder(), name);
        if (taken.contains(path) || !QFileInfo(path).isDir())
            continue;
        taken.insert(path);
        // The path doubles as the id because manifest names may repeat while paths do not. Without
        // a readable manifest the folder name stands in, the engine is worked out from the files
        // and the genre stays empty.
        if (const std::optional<GameManifest> manifest = GameScaffolder::readManifest(path))
            listed.append({path, path, manifest->engine, manifest->name, manifest->genre});
        else
            listed.append({path, path, detectEngine(path), name, QString()});
    }
    // Folders Maze, Zed and apple are sorted in that order and end up listed as apple, Zed, Maze.
    std::reverse(listed.begin(), listed.end());
    setProjects(std::move(listed));
}

// The order of the checks decides, as the first match wins: a folder with both project.godot and
// main.py is a Godot game. The Pac-Man template differs from the 3D web one by pacman.js, so that
// file must be looked for before the fallback.
QString GameStore::detectEngine(const QString& path)
{
    if (exists(path, "build_rom.sh"))
        return QLatin1String(GameEngineIds::nesRomStudio);
    if (exists(path, "pacman.js"))
        return QLatin1String(GameEngineIds::pacman2d);
    if (exists(path, "project.godot"))
        return QLatin1String(GameEngineIds::godot3d);
    if (exists(path, "main.py"))
        return QLatin1String(GameEngineIds::game2d);
    if (exists(path, "project.yml"))
        return QLatin1String(GameEngineIds::swift3d);
    // Program.cs alone is not enough. Without a .csproj beside it, the search goes on to the Unity
    // check and then the fallback.
    if (exists(path, "Program.cs")) {
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            if (entry.endsWith(QLatin1String(".csproj")))
                return QLatin1String(GameEngineIds::windowsCsharp);
        }
    }
    if (exists(path, "Assets/Scripts/PlayerController.cs"))
        return QLatin1String(GameEngineIds::unity3d);
    // The fallback takes whatever is left, even an empty folder.
    return QLatin1String(GameEngineIds::web3d);
}

// The arguments are taken by value because the coroutine continues after co_await, when the
// caller's strings may be gone. The same holds for the project passed to the other actions.
QCoro::Task<> GameStore::create(QString engine, QString name, QString genre)
{
    const QString sanitized = ProjectNameSanitizer::sanitize(name, name + QLatin1Char(' ') + genre);
    // The engine is the card the user picked: words of the idea ("pac", "kart", "2d")
    // never swap in another template behind their back.
    beginWork(QStringLiteral("Building ") + engine + QStringLiteral(" project ") + sanitized + QStringLiteral("…"));
    const QString root = gamesFolder();
    auto write = [engine, sanitized, genre, root] { return GameROMStudio::scaffoldGame(engine, sanitized, genre, root); };
    const ToolResult result = co_await runBlocking(this, std::move(write), m_cancel);
    // Reloading comes before the result is looked at, so a folder left by a failed attempt is
    // listed too. It must also come before ensureDocsForAllProjects, which walks the list and
    // would otherwise miss the new game.
    reloadFromDisk();
    if (result.ok) {
        endWork(QStringLiteral("Game ready — ▶ Play · Build ROM · Windows · Docs auto-generated"));
        ensureDocsForAllProjects();
    } else {
        endWork(Text::prefix(result.text, 300));
    }
}

void GameStore::ensureDocsForAllProjects()
{
    for (const GameProject& project : std::as_const(m_projects))
        ProjectDocStore::shared().ensureDocsOnOpen(project.path);
}

QCoro::Task<> GameStore::buildROM(GameProject project)
{
    beginWork(QStringLiteral("Building ROM…"));
    // Success and failure both come back as the message, which becomes the status, cut to 500
    // characters.
    auto build = [path = project.path](const CancelToken& cancel) { return GameROMStudio::build(path, &cancel).message; };
    const QString message = co_await runBlocking(this, std::move(build), m_cancel);
    endWork(Text::prefix(message, 500));
}

QCoro::Task<> GameStore::debugROM(GameProject project)
{
    beginWork(QStringLiteral("Debug session…"));
    auto debug = [path = project.path](const CancelToken& cancel) { return GameROMStudio::debug(path, &cancel).text; };
    const QString text = co_await runBlocking(this, std::move(debug), m_cancel);
    endWork(Text::prefix(text, 500));
}

QCoro::Task<> GameStore::play(GameProject project)
{
    beginWork(QStringLiteral("Launching game…"));
    // The manifest may have been changed since the list was read: its engine wins.
    auto launch = [project](const CancelToken& cancel) {
        // The manifest is read on the worker, as it is file access. When it cannot be read, the
        // listed engine is used, which may itself come from detectEngine. The list is not updated
        // with what is read here.
        const std::optional<GameManifest> manifest = GameScaffolder::readManifest(project.path);
        return GameScaffolder::build(manifest ? manifest->engine : project.engine, project.path, &cancel).text;
    };
    const QString text = co_await runBlocking(this, std::move(launch), m_cancel);
    endWork(Text::prefix(text, 500));
}

QCoro::Task<> GameStore::deployWindowsPort(GameProject project)
{
    beginWork(QStringLiteral("Generating Windows port for ") + project.name + QStringLiteral("…"));
    auto port = [path = project.path] { return GameDeliverables::shared().generateWindowsPort(path); };
    const QString report = co_await runBlocking(this, std::move(port), m_cancel);
    endWork(Text::prefix(report, 500));
}

QCoro::Task<> GameStore::deleteProject(GameProject project)
{
    const bool confirmed = co_await confirm(QStringLiteral("Delete “") + project.name + QStringLiteral("”?"),
                                            QStringLiteral("Permanently removes:\n") + project.path,
                                            QStringLiteral("Delete"));
    if (!confirmed)
        co_return;

    auto remove = [path = project.path] { return removeFolder(path); };
    const std::optional<QString> failure = co_await runBlocking(this, std::move(remove), m_cancel);
    if (failure) {
        // The game stays in the list after a failure, so the user can try again.
        setStatus(QStringLiteral("Delete failed: ") + *failure
                  + PlatformWords::forHost(QStringLiteral("\nYou can delete manually in Finder:\n"))
                  + project.path);
        co_return;
    }
    // The current list is filtered, not one saved before the dialog, because a reload may have
    // replaced it while the question was open. Matching by id removes nothing if the game is
    // already gone from it.
    QList<GameProject> left = m_projects;
    left.removeIf([&project](const GameProject& listed) { return listed.id == project.id; });
    setProjects(std::move(left));
    setStatus(QStringLiteral("Deleted ") + project.name);
}

QCoro::Task<> GameStore::deleteAllGames()
{
    if (m_projects.isEmpty())
        co_return;
    const bool confirmed =
        co_await confirm(QStringLiteral("Delete all ") + QString::number(m_projects.size()) + QStringLiteral(" games?"),
                         QStringLiteral("Removes everything in ") + gamesFolder(), QStringLiteral("Delete All"));
    if (!confirmed)
        co_return;

    // The paths are copied on the main thread after the answer, so the worker does not read
    // m_projects while it may change.
    QStringList paths;
    for (const GameProject& project : std::as_const(m_projects))
        paths.append(project.path);
    // A folder that cannot be removed does not keep the others; the next listing shows it.
    auto remove = [paths] {
        for (const QString& path : paths)
            (void)removeFolder(path);
    };
    co_await runBlocking(this, std::move(remove), m_cancel);
    setProjects({});
    setStatus(QStringLiteral("All games deleted"));
}

QCoro::Task<bool> GameStore::confirm(QString title, QString message, QString acceptLabel)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::question;
    request.title = std::move(title);
    request.message = std::move(message);
    request.acceptLabel = std::move(acceptLabel);
    request.otherLabel = QStringLiteral("Cancel");
    // A worker waits for the answer while the window stays responsive.
    auto ask = [request](const CancelToken& cancel) { return Dialogs::wait(request, &cancel); };
    const DialogAnswer answer = co_await runBlocking(this, std::move(ask), m_cancel);
    co_return answer.accepted;
}

// Lists are compared field by field and in order, so a reload that finds nothing new does not make
// the views rebuild.
void GameStore::setProjects(QList<GameProject> projects)
{
    if (projects == m_projects)
        return;
    m_projects = std::move(projects);
    Q_EMIT projectsChanged();
}

void GameStore::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void GameStore::beginWork(const QString& status)
{
    // Just the step from 0 to 1 is signalled here, and the step from 1 to 0 in endWork. Two
    // overlapping actions count 1, 2, 1, 0 and signal twice. Each beginWork therefore needs
    // exactly one endWork, on every way out of the action.
    if (m_working++ == 0)
        Q_EMIT isWorkingChanged();
    setStatus(status);
}

void GameStore::endWork(const QString& status)
{
    if (--m_working == 0)
        Q_EMIT isWorkingChanged();
    // With actions overlapping, the last one to report sets the text, even while another is still
    // running.
    setStatus(status);
}
