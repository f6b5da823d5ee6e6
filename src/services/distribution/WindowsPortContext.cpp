/*
 * Maps a path in, at or beside a port to its project folder, port folder and project file, and can
 * have a missing port written. resolve works from the path's text first and then from the disk;
 * isWindowsProject asks only whether it found something. lookupOrGenerate resolves, generates when
 * needed and resolves again, so its callers get either a usable context or a text to answer with.
 */
#include "services/distribution/WindowsPortContext.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/distribution/DistributionLiveFeed.h"
#include "services/distribution/WindowsPortGenerator.h"
#include "services/distribution/WindowsPortNames.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"

#include <QFileInfo>

namespace WindowsPortContext {

namespace {

const QString kWindows = QStringLiteral("Windows");
const QString kInnerWindows = QStringLiteral("/Windows/");

bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

// The project file below `srcDir`, as `find` lists it first; else where the generator
// writes it for the project's name.
QString findCsproj(const QString& srcDir, const QString& projectRoot, const CancelToken* cancel)
{
    // The search runs inside `srcDir`, so a hit is relative to it, as in
    // "./App.Windows/App.Windows.csproj". The trim drops the line break that would otherwise end
    // up in the path.
    const QString found = Text::trimmed(
        ToolExecutor::runTerminal(QStringLiteral("find . -name '*.csproj' | head -1"), srcDir, cancel));
    // The runner hands back plain text, which may be empty or a message, so it counts as a path
    // only when it holds ".csproj" and the searched folder exists.
    if (found.contains(QLatin1String(".csproj")) && isFolder(srcDir))
        return found.startsWith(QLatin1Char('/')) ? found : PathText::join(srcDir, found);
    const QString id = WindowsPortNames::sanitizeIdentifier(PathText::lastComponent(projectRoot));
    // With the identifier "App" this is "App.Windows/App.Windows.csproj" below `srcDir`. It has to
    // match the names that generatePort builds, or a port found by this fallback would look as if
    // it had lost its project file.
    return srcDir + QLatin1Char('/') + id + QStringLiteral(".Windows/") + id + QStringLiteral(".Windows.csproj");
}

} // namespace

std::optional<WindowsContext> resolve(const QString& path, const CancelToken* cancel)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    const QString candidate = p + QLatin1Char('/') + kWindows;
    QString projectRoot;
    QString windowsRoot;
    // The whole last component is compared, so "/w/MyWindows" is not taken for a port.
    if (PathText::lastComponent(p) == kWindows) {
        windowsRoot = p;
        projectRoot = PathText::parent(p);
    } else if (const qsizetype inner = p.indexOf(kInnerWindows); inner >= 0) {
        // For "/w/App/Windows/src/a.cs" the project is "/w/App" and the port "/w/App/Windows".
        projectRoot = p.left(inner);
        windowsRoot = projectRoot + QLatin1Char('/') + kWindows;
    } else if (isFolder(candidate)) {
        projectRoot = p;
        windowsRoot = candidate;
    } else if (const QString beside = PathText::parent(p) + QLatin1Char('/') + kWindows; isFolder(beside)) {
        projectRoot = PathText::parent(p);
        windowsRoot = beside;
    } else {
        projectRoot = p;
        windowsRoot = candidate;
    }
    // The branches that go by the path's text haven't looked at the disk, and the last one is only
    // a guess, so this one test covers them all.
    if (!isFolder(windowsRoot))
        return std::nullopt;
    const QString srcDir = PathText::join(windowsRoot, QStringLiteral("src"));
    return WindowsContext{projectRoot, windowsRoot, findCsproj(srcDir, projectRoot, cancel)};
}

bool isWindowsProject(const QString& projectPath, const std::optional<QString>& declaredType)
{
    // A declared type without any of the words doesn't mean no: the search for a port folder still
    // follows.
    if (declaredType) {
        const QString lower = declaredType->toLower();
        for (const char* word : {"windows", "winui", "maui", "dotnet"}) {
            if (lower.contains(QLatin1String(word)))
                return true;
        }
    }
    return resolve(projectPath).has_value();
}

QString projectPathOf(const QString& path)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (p.endsWith(QStringLiteral("/Windows")))
        return PathText::parent(p);
    const qsizetype inner = p.indexOf(kInnerWindows);
    return inner >= 0 ? p.left(inner) : p;
}

Lookup lookupOrGenerate(const QString& path, const QString& title, const CancelToken* cancel)
{
    // resolve may return the generator's default path for a project file that isn't there, so its
    // existence is tested here.
    if (std::optional<WindowsContext> context = resolve(path, cancel); context && QFileInfo::exists(context->csprojPath))
        return {std::move(context), {}};

    // No port, or one that lost its project file: the whole port is written afresh.
    const QString project = projectPathOf(path);
    // The result is kept but judged only after the second lookup, so that a port folder that is
    // missing altogether gets its own message and live entry.
    const ToolResult generated = WindowsPortGenerator::generatePort(project);
    std::optional<WindowsContext> context = resolve(project, cancel);
    if (!context) {
        const QString missing = QStringLiteral("❌ Windows project not found. Run deploy_windows_port first.");
        DistributionLiveFeed::post(title, QStringLiteral("❌ Missing scaffold"), missing, DistributionLiveFeed::Outcome::failed);
        return {std::nullopt, missing};
    }
    // A port that could not be written whole would only fail later, for a reason less plain.
    if (!generated.ok)
        return {std::nullopt, generated.text};
    return {std::move(context), {}};
}

} // namespace WindowsPortContext
