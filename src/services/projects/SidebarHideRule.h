#pragma once

#include <QString>
#include <optional>

// The rule that keeps folders out of the project lists and the chat restore; part of
// project discovery's rules.
namespace ProjectDiscovery {

// True for personal folders (Desktop, Downloads, Documents), paths outside the
// workspace, the studio's own folders, the settings self-test folders and two fixed
// test folders. Without a name, the path's last component is the name.
bool shouldHideFromSidebar(const QString& path, const std::optional<QString>& name = std::nullopt);

} // namespace ProjectDiscovery
