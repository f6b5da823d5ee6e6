#pragma once

#include "platform/Setting.h"

#include <QString>

// The workspace's remembered choices that other areas read.
namespace WorkspaceSettings {

// The folder opened last in the workspace; empty or absent when none was opened.
inline const Setting<QString> lastProjectPath{"lastProjectPath", QString()};

// Where the built-in browser starts: the vendor's web portal unless the user set another.
inline const Setting<QString> browserStartURL{"ws.browserStartURL", QStringLiteral("https://webui.duzive.app:8443")};

} // namespace WorkspaceSettings
