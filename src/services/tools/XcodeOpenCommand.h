#pragma once

#include <QString>
#include <optional>

namespace ToolExecutor {

// The project folder a shell command opens in Xcode (`open -a Xcode '…'`, or the path in
// double quotes), normalised; an ".xcodeproj" bundle gives its parent folder. The folder
// need not exist. None for any other command.
std::optional<QString> xcodeFolderOpenedBy(const QString& command);

} // namespace ToolExecutor
