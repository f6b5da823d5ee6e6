#pragma once

#include "platform/Setting.h"

#include <QString>

// The workspace's remembered choices that other areas read.
namespace WorkspaceSettings {

// The folder opened last in the workspace; empty or absent when none was opened.
inline const Setting<QString> lastProjectPath{"lastProjectPath", QString()};

} // namespace WorkspaceSettings
