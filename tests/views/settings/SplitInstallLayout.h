#pragma once

#include "services/foundation/DuziveInstallLayout.h"

// An install whose data folder lies away from its install root, as a user may choose.
inline DuziveInstallLayout::Layout splitInstallLayout(const QString& installRoot, const QString& dataPath)
{
    DuziveInstallLayout::Layout layout;
    layout.installRoot = installRoot;
    layout.appBundlePath = installRoot + "/DUZIVE.app";
    layout.projectsPath = installRoot + "/Projects";
    layout.dataPath = dataPath;
    return layout;
}
