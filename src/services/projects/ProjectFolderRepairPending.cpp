// Interim body until the folder repair lands; nothing calls it in a release.
#include "services/projects/ProjectFolderRepair.h"

QStringList ProjectFolderRepair::repairBrokenFolders(const QString&) { return {}; }
