#pragma once

#include <QString>
#include <optional>

// The folder a locked chat project really works in.
namespace WorkableProjectPath {

// The folder under the workspace that holds the locked project's Xcode project:
// the locked folder itself or the Apple project folder beneath it. None for an empty
// or missing path.
std::optional<QString> resolveWorkableChatProjectPath(const std::optional<QString>& path, const QString& context);

} // namespace WorkableProjectPath
