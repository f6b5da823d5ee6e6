#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

struct ParsedUserJob;

// The present-tense sub-status line of a task row. Pure apart from the tools' declared
// wording in the shared tool registry.
namespace AgentWorkStatus {
// The line for a progress phase and its detail; `projectName` names the project being
// built (the detail stands in for it when absent), `buildAttempt` counts Xcode builds
// (0 when not building).
QString subStatus(const QString& phase, const QString& detail,
                  const std::optional<QString>& projectName, int buildAttempt);
// The line for a tool that starts: what it reads, edits, builds or runs, in the words
// of the job's project (or of the "path" argument's folder, else `projectRoot`); a tool
// whose line does not speak of the project declares its own, else shows its progress label.
QString subStatusForTool(const QString& name, const QJsonObject& args, const std::optional<QString>& projectRoot,
                         const std::optional<ParsedUserJob>& parsedJob, int buildAttempt,
                         const std::optional<QString>& lastBuildError);
// Whether the call builds with Xcode: a project build, or a command that runs xcodebuild.
bool runsXcodeBuild(const QString& name, const QJsonObject& args);
// The line while a failed build is diagnosed: the error being fixed, when known.
QString buildDiagnosisLine(const std::optional<QString>& lastBuildError);
} // namespace AgentWorkStatus
