#pragma once

#include "services/foundation/WorkspacePath.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// Tolerant readers of a tool call's arguments: a text argument accepts a text or a
// number, an integer argument an integer or a text of digits; anything else gives the
// default, and a present but empty text is used unchanged.
namespace ToolExecutor {

// A tool call's arguments as the model produced them (texts, integers, doubles,
// booleans, lists, maps); a parsed call's JSON object converts with toVariantMap().
using ToolArgs = QVariantMap;

QString str(const ToolArgs& args, const QString& key, const QString& fallback = {});
// "A, else B": the text of `key` when it is not empty, else the text of `otherKey`.
QString strElse(const ToolArgs& args, const QString& key, const QString& otherKey);
qint64 integer(const ToolArgs& args, const QString& key, qint64 fallback);
std::optional<double> floating(const ToolArgs& args, const QString& key);
// A boolean only: any other value (the text "true" included) is absent.
std::optional<bool> boolean(const ToolArgs& args, const QString& key);

// The "path" argument when it is a non-empty text; else the project root when there is
// one (even an empty one); else ".".
QString workingPath(const ToolArgs& args, const std::optional<QString>& projectRoot);
// The same folder as a value: the "path" argument made into one here, the project root
// as the call carries it.
WorkspacePath workingFolder(const ToolArgs& args, const std::optional<WorkspacePath>& projectRoot);

// The text, or absent when it is empty.
std::optional<QString> nilIfEmpty(const QString& text);

// The entry repair of "path" and "cwd": a placeholder the model did not fill in becomes
// the empty text; "<your_username>", "~" and "$HOME" become the user's name and home.
QString fixPlaceholders(const QString& value);

// A "path" argument as a file tool reads it: a relative text is taken inside the project
// folder when the run has an absolute one; anything else (an absolute path, a value that
// is no text, an empty text or junk the tools refuse, a run without a project or in the
// Projects, Data or cloud scratch folder itself) is returned unchanged.
QVariant projectRelativePath(const QVariant& path, const std::optional<WorkspacePath>& projectRoot);

// None when `path` may be used by the tool `kind`, else the error text.
std::optional<QString> validateFilePath(const QString& path, const QString& kind);

} // namespace ToolExecutor
