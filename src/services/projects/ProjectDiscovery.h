#pragma once

#include "platform/Setting.h"

#include <QString>
#include <optional>

// Where the project registry finds projects.
namespace ProjectDiscovery {

// Stored false by the settings window's discovery switch when the user turns discovery
// on; absent means paused.
inline const Setting<bool> discoveryPaused{"projects.discoveryPaused", true};
// While paused, no project is discovered or found by name on disk.
bool isPaused();

// The DUZIVE folder in the application-support folder (created when missing).
QString applicationSupportRoot();
// Its "Projects" folder, created with intermediate folders when missing.
QString duziveProjectsRoot();

// True for folders kept out of the project lists and the chat restore: personal
// folders (Desktop, Downloads, Documents), paths outside the workspace, the studio's own
// folders, the settings self-test folders and two fixed test folders. Without a name,
// the path's last component is the name.
bool shouldHideFromSidebar(const QString& path, const std::optional<QString>& name = std::nullopt);

} // namespace ProjectDiscovery
