#include "services/projects/ProjectBuildStatus.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/Text.h"

#include <QDir>

namespace ProjectBuildStatus {

std::optional<QString> findBuiltApp(const QString& projectPath)
{
    const QString key = Text::prefix(PathText::lastComponent(projectPath).toLower(), 8);
    if (key.isEmpty())
        return std::nullopt;
    const QDir derivedData(PlatformPaths::home() + QStringLiteral("/Library/Developer/Xcode/DerivedData"));
    const QStringList folders = derivedData.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        if (!folder.toLower().contains(key))
            continue;
        // Build/Products/<configuration>/<Name>.app
        const QDir products(derivedData.filePath(folder) + QStringLiteral("/Build/Products"));
        for (const QString& configuration : products.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir configurationDir(products.filePath(configuration));
            const QStringList apps = configurationDir.entryList({QStringLiteral("*.app")}, QDir::Dirs, QDir::Name);
            if (!apps.isEmpty())
                return configurationDir.filePath(apps.first());
        }
        return std::nullopt; // only the first matching folder counts
    }
    return std::nullopt;
}

} // namespace ProjectBuildStatus
