#include "services/projects/ProjectDiscovery.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PathText.h"

#include <QDir>

namespace ProjectDiscovery {

QString applicationSupportRoot()
{
    return DuziveInstallLayout::appSupportDirectory();
}

QString duziveProjectsRoot()
{
    const QString projects = PathText::join(applicationSupportRoot(), QStringLiteral("Projects"));
    QDir().mkpath(projects);
    return projects;
}

} // namespace ProjectDiscovery
