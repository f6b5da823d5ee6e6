/*
 * Builds a ROM project through its own script and shows the result in a browser page or an outside
 * emulator. Running needs an earlier build: it only looks for build/game.nes, while debugging
 * builds first, records a state file and then opens the page. Both previews go through one helper,
 * which lays out a folder of links in the cache, has it served on a port derived from the project
 * path and opens the address. Paths are normalised before a port or folder name is derived from
 * them, so these stay the same between calls. Nothing is kept in memory here, but the link folder
 * on disk is shared by a project's run and debug previews.
 */
#include "services/games/GameROMStudio.h"

#include "platform/AtomicFileWriter.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/games/GameCommandResult.h"
#include "services/games/GamePageOpener.h"
#include "services/games/PreviewServers.h"
#include "services/tools/ShellRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace GameROMStudio {

namespace {

// A range is its first port and how many ports it spans, here 8870 to 9069. The debug range is the
// same one moved up by one, so a run port plus one always falls inside it; change both together.
constexpr PreviewServers::PortRange kRunPorts{8870, 200};
constexpr PreviewServers::PortRange kDebugPorts{8871, 200};

QString romOf(const QString& dir)
{
    return PathText::join(dir, QStringLiteral("build/game.nes"));
}

// The text ends up behind a "#" in the build command, where the shell ignores it. It has to stay
// on one line, since anything after a line break would be run as a command.
QString gpuNote()
{
    if (!GPUComputePolicy::preferGPU())
        return QStringLiteral("CPU build");
    return QStringLiteral("GPU policy: ") + QString::number(GPUComputePolicy::forceGPU() ? 4 : 2)
        + QStringLiteral(" parallel index workers");
}

// The CPU and PPU entries are constants and are not read from a running game. What varies is the
// ROM path, its size (0 when it is no regular file), its header and the GPU flag.
QJsonObject stateObject(const QString& rom)
{
    const QFileInfo info(rom);
    return {{QStringLiteral("rom"), rom},
            {QStringLiteral("size"), info.isFile() ? info.size() : 0},
            {QStringLiteral("ines"), QJsonObject::fromVariantMap(readINESHeader(rom))},
            {QStringLiteral("cpu"),
             QJsonObject{{QStringLiteral("PC"), QStringLiteral("0x8000")},
                         {QStringLiteral("A"), QStringLiteral("0x00")},
                         {QStringLiteral("X"), QStringLiteral("0x00")},
                         {QStringLiteral("Y"), QStringLiteral("0x00")},
                         {QStringLiteral("SP"), QStringLiteral("0xFD")}}},
            {QStringLiteral("ppu"),
             QJsonObject{{QStringLiteral("mask"), QStringLiteral("0x1E")}, {QStringLiteral("ctrl"), QStringLiteral("0x88")}}},
            {QStringLiteral("note"), QStringLiteral("Live overlay — edit src/main.asm and rebuild to change behavior")},
            {QStringLiteral("gpuOverlay"), GPUComputePolicy::preferGPU()}};
}

// Only the links this application put there are removed; anything else stays.
void clearLinks(const QString& folder)
{
    // The System filter matters: without it QDir leaves out links whose target is gone. Such a
    // link, say to a deleted build folder, would stay behind and block the new link of the same
    // name.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Removing a symbolic link deletes the link itself; the project file it points to is
        // untouched.
        if (entry.isSymLink())
            QFile::remove(entry.filePath());
    }
}

// A non-empty `error` means that nothing was served, and the other two fields are then empty.
// Callers test it before they use the address.
struct Preview {
    QString url;  // the page as the result names it
    QString note; // the port note, when the preferred port was taken
    QString error;
};

// Lays out the link folder, serves it, then opens the page, stopping at the first of the first two
// steps that fails. Opening the page cannot fail the preview: its text is just added to the note.
Preview servePreview(const QString& dir, const PreviewServers::PortRange& range, quint16 port, bool keep,
                     const QString& logPrefix, const QString& query, const CancelToken* cancel)
{
    QString failure;
    const std::optional<QString> root = previewRoot(dir, &failure);
    if (!root)
        return {{}, {}, failure};
    const PreviewServers::Served served = PreviewServers::serve({*root, range, port, logPrefix, keep});
    if (!served.ok())
        return {{}, {}, served.error};
    // The port comes from the server's answer, as it can differ from the preferred one. The query
    // goes only to the opener, so `url` stays the plain page address.
    const QString page = QStringLiteral("http://127.0.0.1:") + QString::number(served.port) + QStringLiteral("/index.html");
    Preview preview{page, served.note, {}};
    preview.note += (preview.note.isEmpty() ? QString() : QStringLiteral("\n"))
        + GamePageOpener::open(page + query, cancel).text;
    return preview;
}

QString withNote(QString text, const QString& note)
{
    return note.isEmpty() ? text : text + QLatin1Char('\n') + note;
}

} // namespace

// The path is normalised before hashing, so two spellings that normalise to the same path share a
// port.
quint16 runPort(const QString& projectPath)
{
    return PreviewServers::hashedPort(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath), kRunPorts);
}

quint16 debugPort(const QString& projectPath)
{
    // A project that runs on 9069 debugs on 9070, the last port of the debug range.
    return quint16(runPort(projectPath) + 1);
}

std::optional<QString> previewRoot(const QString& projectPath, QString* failure)
{
    const QString dir = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    // The first 24 hex digits of the path's SHA-256 name the folder. The name has to be the same
    // on each call, because the links of the previous call are found and cleared there.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    const QString root = PathText::join(PathText::join(PlatformPaths::cache(), QStringLiteral("rom-preview")), name);
    if (!QDir().mkpath(root)) {
        if (failure)
            *failure = QStringLiteral("could not create ") + root;
        return std::nullopt;
    }
    // QFile::link does not replace an existing name, so the old links must go first; otherwise the
    // second preview of a project would fail at the "build" link.
    clearLinks(root);
    const QString preview = PathText::join(dir, QStringLiteral("preview"));
    const QStringList entries =
        QDir(preview).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Each entry of preview/ is linked separately, leaving the name "build" free for the project's
    // build folder. An entry of that name inside preview/ is therefore skipped.
    for (const QString& entry : entries) {
        if (entry != QLatin1String("build"))
            QFile::link(PathText::join(preview, entry), PathText::join(root, entry));
    }
    // The page sits at the served root, and a URL cannot climb above that, so "../build/game.nes"
    // resolves to /build/game.nes, which this link supplies. exists() follows links, so the
    // index.html check also fails when the page behind the link is missing.
    if (!QFile::link(PathText::join(dir, QStringLiteral("build")), PathText::join(root, QStringLiteral("build")))
        || !QFileInfo(PathText::join(root, QStringLiteral("index.html"))).exists()) {
        if (failure)
            *failure = QStringLiteral("could not lay out the preview of ") + dir + QStringLiteral(" in ") + root;
        return std::nullopt;
    }
    return root;
}

BuildResult build(const QString& projectPath, const CancelToken* cancel, std::chrono::milliseconds timeLimit)
{
    const QString dir = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    if (!QFileInfo(PathText::join(dir, QStringLiteral("build_rom.sh"))).isFile())
        return {false, QStringLiteral("❌ Missing build_rom.sh — use ROM Studio scaffold"), std::nullopt};
    postLive(QStringLiteral("ROM Build"), QStringLiteral("Building .nes…"), dir);

    // "2>&1" puts the error stream into the captured text, so the assembler's messages reach the
    // report. The script runs with the project folder as its working directory.
    const ToolExecutor::TerminalRun ran =
        ToolExecutor::runTerminalWithStatus(QStringLiteral("bash ./build_rom.sh 2>&1 # ") + gpuNote(), dir, cancel, timeLimit);
    const QString& output = ran.result.text;
    const QString rom = romOf(dir);
    // A script that was stopped, ran out of time or failed did not finish, whatever ROM it
    // left behind.
    const bool ok = QFileInfo(rom).isFile() && ran.result.ok && ran.exitedZero;

    BuildResult result;
    // Reports keep the end of the output, where a failing script usually says why: 1200 characters
    // on success, 2000 on failure and 600 for the live feed.
    if (ok) {
        result = {true, QStringLiteral("✅ ROM build succeeded → ") + rom + QStringLiteral("\n\n") + Text::suffix(output, 1200), rom};
    } else {
        result = {false,
                  QStringLiteral("❌ ROM build failed\n\n") + Text::suffix(output, 2000)
                      + PlatformWords::forHost(QStringLiteral("\n\nInstall: brew install cc65  OR  place asm6 in PATH")),
                  std::nullopt};
    }
    postLive(QStringLiteral("ROM Build"), ok ? QStringLiteral("✅ Build OK") : QStringLiteral("❌ Build failed"),
             Text::suffix(output, 600), ok ? DistributionLiveFeed::Outcome::succeeded : DistributionLiveFeed::Outcome::failed);
    return result;
}

ToolResult run(const QString& projectPath, const CancelToken* cancel)
{
    const QString dir = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    const QString rom = romOf(dir);
    if (!QFileInfo(rom).isFile())
        return ToolResult::failure(QStringLiteral("❌ No build/game.nes — run Build ROM first"));
    // Checked after the ROM, so the emulator is never started without a file to play.
    if (!QFileInfo(PathText::join(dir, QStringLiteral("preview/index.html"))).isFile())
        return launchExternalEmulator(rom, cancel);

    const Preview preview =
        servePreview(dir, kRunPorts, runPort(dir), false, QStringLiteral("rom"), QStringLiteral("?rom=../build/game.nes"), cancel);
    if (!preview.error.isEmpty())
        return ToolResult::failure(QStringLiteral("❌ Could not start the ROM preview: ") + preview.error);
    postLive(QStringLiteral("ROM Run"), QStringLiteral("▶ Emulator preview"), preview.url);
    return ToolResult::success(
        withNote(QStringLiteral("✅ ROM preview ") + preview.url + QStringLiteral("\nArrow keys · Z/X · Enter"), preview.note));
}

ToolResult launchExternalEmulator(const QString& rom, const CancelToken* cancel)
{
    // Looking for the program first turns a missing emulator into an install hint instead of a
    // shell error.
    if (Executables::find(QStringLiteral("fceux")).isEmpty())
        return ToolResult::failure(QStringLiteral("❌ Install OpenEmu or fceux, or use preview/ folder"));
    // The emulator's window stays until the player closes it.
    return GameCommandResult::of(ToolExecutor::runTerminalUntilClosed(
        QStringLiteral("fceux ") + Shell::quote(rom) + QStringLiteral(" 2>&1"), PathText::parent(rom),
        QStringLiteral("fceux"), cancel));
}

ToolResult debug(const QString& projectPath, const CancelToken* cancel)
{
    // A failed build ends the session here, before the state file or a server is touched, and its
    // message is passed on unchanged.
    const BuildResult built = build(projectPath, cancel);
    if (!built.ok || !built.romPath)
        return ToolResult::failure(built.message);

    const QString dir = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    const QString state = PathText::join(dir, QStringLiteral("debug/state.json"));
    QDir().mkpath(PathText::parent(state));
    // Written after the build, so the size and header are those of the new ROM. A failed write
    // does not end the session; it is only mentioned next to the path in the report.
    const tl::expected<void, QString> written =
        AtomicFileWriter::write(state, QJsonDocument(stateObject(*built.romPath)).toJson(QJsonDocument::Indented));

    // A debug server of ours that already serves the project stays.
    const Preview preview = servePreview(dir, kDebugPorts, debugPort(dir), true, QStringLiteral("rom-dbg"),
                                         QStringLiteral("?rom=../build/game.nes&debug=1"), cancel);
    if (!preview.error.isEmpty())
        return ToolResult::failure(QStringLiteral("❌ Could not start the debug preview: ") + preview.error);
    postLive(QStringLiteral("ROM Debug"), QStringLiteral("🐛 Debug overlay"), state);
    QString text = QStringLiteral("✅ Debug session started\nState: ") + state;
    if (!written)
        text += QStringLiteral(" (not written: ") + written.error() + QLatin1Char(')');
    text += QStringLiteral("\nPreview: ") + preview.url + QStringLiteral("?debug=1");
    if (!preview.note.isEmpty())
        text += QLatin1Char('\n') + preview.note;
    return ToolResult::success(text + QStringLiteral("\n\n") + Text::prefix(built.message, 400));
}

} // namespace GameROMStudio
