/*
 * Finds the application bundle a project has built and opens it, building first only when no
 * usable bundle is there. launchMacApp turns away missing folders and placeholder projects, then
 * asks findBuiltApp for a bundle and appHasExecutable whether it holds something to run. After a
 * successful Release build the same search runs again, so the path comes from the disk and not
 * from the build's output.
 */
#include "services/xcode/MacAppLaunch.h"

#include "platform/Desktop.h"
#include "platform/PlatformPaths.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/xcode/XcodeTools.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/XcodeProjectNames.h"

#include <QDir>
#include <QFileInfo>

namespace ToolExecutor {

namespace {

QString derivedData()
{
    return PlatformPaths::home() + QStringLiteral("/Library/Developer/Xcode/DerivedData");
}

} // namespace

bool appHasExecutable(const QString& bundlePath)
{
    // Subfolders are passed over below because a folder can carry the execute permission too. A
    // missing folder lists as empty, so a wrong bundle path gives false.
    const QFileInfoList entries = QDir(bundlePath + QStringLiteral("/Contents/MacOS"))
                                      .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir() && entry.isExecutable())
            return true;
    }
    return false;
}

QString findBuiltApp(const QStringList& productNames, const CancelToken* cancel)
{
    QStringList names;
    for (const QString& name : productNames) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    // Order matters: the first name with a bundle on disk wins, and later names are not searched.
    for (const QString& name : std::as_const(names)) {
        // Quoting keeps a product name with spaces as one shell word. Index.noindex is left out
        // because Xcode keeps its indexing builds there, and the path filter accepts Release and
        // Debug products alike.
        const QString command = QStringLiteral("find ") + Shell::quote(derivedData()) + QStringLiteral(" -name ")
            + Shell::quote(name + QStringLiteral(".app"))
            + QStringLiteral(" ! -path '*/Index.noindex/*' \\( -path '*/Build/Products/Release/*' -o -path "
                             "'*/Build/Products/Debug/*' \\) 2>/dev/null | while read -r p; do test -x \"$p/Contents/MacOS/\"* "
                             "&& echo \"$p\" && break; done | head -1");
        const QString found = Text::trimmed(runTerminal(command, std::nullopt, cancel));
        if (!found.isEmpty() && QFileInfo::exists(found))
            return found;
    }
    return {};
}

ToolResult launchMacApp(const QString& projectPath, const CancelToken* cancel)
{
    const QString folder = AppleProjectFolder::resolveAppleProjectDirectory(
        WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath));
    if (!QFileInfo(folder).isDir())
        return ToolResult::failure(QStringLiteral("Error: project folder missing — ") + projectPath);
    if (ProjectNameSanitizer::isShellAppContent(folder))
        return ToolResult::failure(QStringLiteral("Error: placeholder shell only — AI must write Swift sources first (write_file / "
                              "edit_file), then launch_mac_app again.\nProject: ")
            + folder);

    const QString scheme = macAppScheme(folder);
    // The product name goes first because it names the bundle and can differ from the scheme. If
    // both are equal, findBuiltApp drops the repeat.
    const QStringList names{macAppProductName(folder, scheme), scheme};
    QString app = findBuiltApp(names, cancel);
    // A bundle without an executable counts as not built. One that has an executable is opened as
    // it stands, with no rebuild.
    if (app.isEmpty() || !appHasExecutable(app)) {
        if (XcodeTools::buildProject(folder, XcodeTools::BuildConfiguration::Release, std::nullopt, cancel).succeeded)
            app = findBuiltApp(names, cancel);
    }
    if (app.isEmpty() || !appHasExecutable(app))
        return ToolResult::failure(QStringLiteral("Error: built .app not found for ") + scheme
            + QStringLiteral(". Run build_project first, then launch_mac_app."));

    // The system's opener starts the bundle; a failed start is an error, not a launch.
    if (!Desktop::open(app))
        return ToolResult::failure(QStringLiteral("Error: could not launch ") + app);
    return ToolResult::success(QStringLiteral("✅ Launched ") + app + QStringLiteral("\n(no output)"));
}

} // namespace ToolExecutor
