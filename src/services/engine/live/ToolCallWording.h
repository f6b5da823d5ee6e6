#pragma once

#include <QString>
#include <optional>

class QJsonObject;

// The words and symbols a tool call is shown with on the live surfaces: its symbol, a
// past-tense line, a short summary of its target and of its arguments, as the tool
// answering to the called name declares them (ToolPresentation), else the common
// defaults. Reads the shared tool registry, the home folder and path normalisation; an
// argument is used only when it is text.
namespace ToolCallWording {

QString toolArgsSummary(const QString& name, const QJsonObject& args);
QString derozuStyleLine(const QString& name, const QJsonObject& args);
QString humanSummary(const QString& name, const QJsonObject& args);
QString activityIcon(const QString& name);
// The call's "path" argument, normalised, when it is text.
std::optional<QString> pathArgument(const QJsonObject& args);
// A path inside the home folder relative to it, else its last component; "file"
// for none.
QString tracePathLabel(const std::optional<QString>& path);
// The user's own words after "User task:" and a line break, else the last line.
QString extractUserTask(const QString& prompt);

} // namespace ToolCallWording
