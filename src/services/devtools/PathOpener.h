#pragma once

#include <QString>
#include <optional>

// Opening a path with the desktop's application for it, for the agent's open tools.
// Blocks only briefly (the opener is started detached); worker threads or the main
// thread alike.
namespace PathOpener {

// False for framework internals (".framework" or "/versions/" in any case) and for a
// path whose last component has fewer than 2 characters.
bool isSafeOpenPath(const QString& path);

// A "png", "jpg", "jpeg" or "webp" file of more than 8000 bytes.
bool imageFileLooksValid(const QString& path);

// Opens the normalised path: "✅ Opened PATH" and a line with how it went; the empty
// text when the path does not exist; "Error: refusing to open unsafe path — PATH" and
// "Error: image file is empty or corrupt — PATH" for refusals. A named application is
// not available on this desktop: the default application opens the path and the answer
// says so.
QString open(const QString& path, const std::optional<QString>& application = std::nullopt);

} // namespace PathOpener
