#include "services/projects/ProjectBuildStatus.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/Text.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectBuildStatus {

namespace {

QStringList buildStatusListing(const QString& folder)
{
    // A folder that cannot be listed counts as empty.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The first ".app" bundle under `folder` in listing order, depth first. A bundle is
// not entered. A symbolic link is never followed into: a link loop among build
// products would otherwise never end, and a link out of them would walk the disk.
std::optional<QString> buildStatusFirstApp(const QString& folder)
{
    for (const QString& entry : buildStatusListing(folder)) {
        const QString child = PathText::join(folder, entry);
        if (entry.endsWith(QLatin1String(".app")))
            return child;
        const QFileInfo info(child);
        if (info.isDir() && !info.isSymLink()) {
            if (std::optional<QString> found = buildStatusFirstApp(child))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> findBuiltApp(const QString& projectPath)
{
    const QString key = Text::prefix(PathText::lastComponent(projectPath).toLower(), 8);
    // Every folder name holds the empty text: a path without a last component names no
    // project to look for.
    if (key.isEmpty())
        return std::nullopt;
    const QString derivedData = PlatformPaths::home() + QStringLiteral("/Library/Developer/Xcode/DerivedData");
    for (const QString& entry : buildStatusListing(derivedData)) {
        if (!entry.toLower().contains(key))
            continue;
        // Two projects that share their first eight letters share this search: the
        // first folder that holds an app answers for both.
        const QString products = PathText::join(derivedData, entry) + QStringLiteral("/Build/Products");
        if (std::optional<QString> app = buildStatusFirstApp(products))
            return app;
    }
    return std::nullopt;
}

} // namespace ProjectBuildStatus
