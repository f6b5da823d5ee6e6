#pragma once

#include <QString>

// Starts the application copied into an install folder.
namespace InstallAppLauncher {

// Starts the executable of the bundle at `appBundlePath` (the file named like the
// running executable) as a process of its own that outlives this one. False when it
// could not be started.
bool launch(const QString& appBundlePath);

} // namespace InstallAppLauncher
