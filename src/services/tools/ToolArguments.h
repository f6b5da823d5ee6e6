#pragma once

#include "services/tools/ToolExecutor.h"

#include <QString>
#include <optional>

// Tolerant readers of a tool call's arguments: a text argument accepts a text or a
// number, an integer argument an integer or a text of digits; anything else gives the
// default, and a present but empty text is used unchanged.
namespace ToolExecutor {

QString str(const ToolArgs& args, const QString& key, const QString& fallback = {});
qint64 integer(const ToolArgs& args, const QString& key, qint64 fallback);
std::optional<double> floating(const ToolArgs& args, const QString& key);
// A boolean only: any other value (the text "true" included) is absent.
std::optional<bool> boolean(const ToolArgs& args, const QString& key);

// The text, or absent when it is empty.
std::optional<QString> nilIfEmpty(const QString& text);

// The entry repair of "path" and "cwd": a placeholder the model did not fill in becomes
// the empty text; "<your_username>", "~" and "$HOME" become the user's name and home.
QString fixPlaceholders(const QString& value);

// None when `path` may be used by the tool `kind`, else the error text.
std::optional<QString> validateFilePath(const QString& path, const QString& kind);

} // namespace ToolExecutor
