#pragma once

#include <QString>
#include <optional>

namespace ToolExecutor {

// The local file or folder an address names ("file://…" in any case, or a path that
// starts with "/" or "~"), which is opened with the system rather than browsed; none
// for any other address.
std::optional<QString> localPathOfAddress(const QString& address);

} // namespace ToolExecutor
