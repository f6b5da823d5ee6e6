// The read-only discovery notes of a project folder, which the mission flows show and
// hand to the architect.

#include "services/jobs/BlueprintPlanner.h"

#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/codetools/RepoFileIndex.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/AppleProjectFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr int kDiscoverySampleFiles = 50;
constexpr qsizetype kDiscoveryReadmeChars = 1200;

} // namespace

namespace BlueprintPlanner {

QString discoverProject(const QString& root)
{
    const QString folder
        = AppleProjectFolder::resolveAppleProjectDirectory(WorkspaceBoundaryGuard::normalizeWorkspacePath(root));
    if (!QFileInfo::exists(folder))
        return QStringLiteral("Discovery: project folder missing at ") + root;

    const QDir dir(folder);
    QStringList parts{RepoFileIndex::formatMarkdown(RepoFileIndex::build(folder), kDiscoverySampleFiles), QString()};
    // The first readme that reads as UTF-8 text; one that does not is passed over.
    for (const char* name : {"README.md", "readme.md", "Readme.md", "AGENTS.md"}) {
        const std::optional<QString> readme = Utf8File::read(dir.filePath(QLatin1String(name)));
        if (!readme)
            continue;
        parts << QString() << QStringLiteral("### ") + QLatin1String(name)
              << Text::prefix(*readme, kDiscoveryReadmeChars);
        break;
    }
    if (QFileInfo::exists(dir.filePath(QStringLiteral("project.yml"))))
        parts << QString() << QStringLiteral("• XcodeGen project.yml detected");
    if (QFileInfo::exists(dir.filePath(QStringLiteral("requirements.txt"))))
        parts << QStringLiteral("• Python requirements.txt detected");
    return parts.join(QLatin1Char('\n'));
}

} // namespace BlueprintPlanner
