#include "services/projects/ProjectDiscovery.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "platform/PathText.h"
#include "services/foundation/StudioHomePath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace ProjectDiscovery {

bool isPaused() { return discoveryPaused.value(); }

QString applicationSupportRoot()
{
    return DuziveInstallLayout::appSupportDirectory();
}

QString duziveProjectsRoot()
{
    return DuziveInstallLayout::appSupportProjectsDirectory();
}

bool shouldHideFromSidebar(const QString& path, const std::optional<QString>& name)
{
    if (StudioHomePath::looksLikePersonalFolderPath(path) || WorkspaceBoundaryGuard::isOutsideWorkspace(path))
        return true;
    const QString lowerPath = path.toLower();
    const QString lowerName = name.value_or(PathText::lastComponent(path)).toLower();
    return lowerPath.contains(QLatin1String("vodozev")) || lowerName.contains(QLatin1String("vodozev"))
           || lowerPath.contains(QLatin1String("/documents/virovedaruzaz"))
           || lowerName == QLatin1String("virovedaruzaz") || lowerPath.contains(QLatin1String("/rever ov/"))
           || lowerName.startsWith(QLatin1String("_settings_test"))
           || lowerName == QLatin1String("servomotorback") || lowerName == QLatin1String("servotest");
}

} // namespace ProjectDiscovery
