// Turning a project folder into the bundle Xcode should open.
#include "services/files/PathOpener.h"

#include "platform/PathText.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFileInfo>

namespace PathOpener {

namespace {

// The folder's first ".xcodeproj" entry in name order, joined with the folder.
std::optional<QString> xcodeTargetFirstProject(const QString& folder)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String(".xcodeproj")))
            return PathText::join(folder, entry);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> prepareXcodeTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (path.endsWith(QLatin1String(".xcodeproj")) || path.endsWith(QLatin1String(".xcworkspace")) || !info.isDir())
        return path;
    if (const auto project = xcodeTargetFirstProject(path))
        return project;
    if (!QFileInfo(PathText::join(path, QStringLiteral("project.yml"))).exists())
        return path;
    // Without xcodegen installed the command does nothing and the folder is opened.
    ToolExecutor::runTerminal(QStringLiteral("command -v xcodegen >/dev/null && xcodegen generate 2>&1 | tail -5"), path);
    return xcodeTargetFirstProject(path).value_or(path);
}

} // namespace PathOpener
