#pragma once

#include <QString>
#include <optional>

class QJsonObject;

// The pieces a tool call's wording is made of, read from its arguments; an argument is
// used only when it is text.
namespace ToolCallText {

// The argument under `key` when it is text.
std::optional<QString> text(const QJsonObject& args, const char* key);
// The call's "path" argument, normalised, when it is text.
std::optional<QString> path(const QJsonObject& args);
// The last component of the normalised "path", or "file" without one.
QString fileName(const QJsonObject& args);
// A path inside the home folder relative to it, else its last component; "file"
// for none.
QString pathLabel(const std::optional<QString>& path);
// "read_file" → "Read File": the common wording of a tool without its own.
QString nameAsWords(const QString& name);

// " in " and the label of the "path" argument, or nothing when the label is empty.
QString inPathLabel(const QJsonObject& args);

// Wordings several tools share, in the form a tool's presentation takes.
// The normalised "path", else the called name.
QString pathOrName(const QString& calledName, const QJsonObject& args);
// The normalised "path", else nothing.
QString pathOnly(const QString& calledName, const QJsonObject& args);
// Of the tools that run a "command" (locally or over SSH): its first 60 characters, else
// the called name; and "cmd: " with its first 120, else nothing.
QString commandSummary(const QString& calledName, const QJsonObject& args);
QString commandArgumentSummary(const QString& calledName, const QJsonObject& args);
// "Ran scp" for a command that mentions scp, else `otherwise`.
QString ranCommand(const QJsonObject& args, const QString& otherwise);
// Of the tools that open an item: its path, else what a "query" looks for, else "open".
QString openedItemSummary(const QString& calledName, const QJsonObject& args);

} // namespace ToolCallText
