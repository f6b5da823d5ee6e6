#pragma once

#include <QString>

// Where the project registry finds projects.
namespace ProjectDiscovery {

// The DUZIVE folder in the application-support folder (created when missing).
QString applicationSupportRoot();
// Its "Projects" folder, created with intermediate folders when missing.
QString duziveProjectsRoot();

} // namespace ProjectDiscovery
