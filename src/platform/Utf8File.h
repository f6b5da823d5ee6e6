#pragma once

#include <QString>
#include <optional>

namespace Utf8File {

// The file's text when it can be read and is valid UTF-8, else nothing.
std::optional<QString> read(const QString& path);

} // namespace Utf8File
