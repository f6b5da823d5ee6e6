#pragma once

#include <QSet>
#include <QString>
#include <optional>

class CancelToken;
class QRegularExpression;
class QRegularExpressionMatch;

// Repairs of xcodebuild command lines that models get wrong (a folder or agent role as
// the scheme, a project path relative to the wrong folder, the workspace or pbxproj as
// target, the parent folder as working folder). Each repair is reported to the model by
// a note in parentheses at the end of the result.
namespace ToolExecutor {

// "-scheme" / "-project" followed by a single-quoted, double-quoted or bare value.
const QRegularExpression& schemeOption();
const QRegularExpression& projectOption();
// The option's value: the first of the three groups that took part in the match.
QString optionValue(const QRegularExpressionMatch& match);

// Names never taken as a project's scheme (install folders, agent roles and phases).
const QSet<QString>& invalidXcodeSchemeNames();

struct XcodeInvocationFix {
    QString command;
    std::optional<QString> cwd;
    std::optional<QString> note;
};

// A repaired "-project" option and the folder the command must run in, or the command
// unchanged with neither.
XcodeInvocationFix fixXcodebuildInvocation(const QString& command, const QString& projectDir);

// The command with its "-scheme" option set to the folder's scheme, or unchanged.
QString sanitizeXcodebuildCommand(const QString& command, const QString& projectDir);

struct XcodePreRun {
    // When set, the whole answer: nothing else runs.
    std::optional<QString> finalResult;
    QString command;
    std::optional<QString> cwd;
    QString note; // appended to the run's result
};

// The repair before an xcodebuild command runs; `cwd` is already normalised.
XcodePreRun xcodePreRunRepair(const QString& command, const std::optional<QString>& cwd,
                              const CancelToken* cancel);

// The retry after a run that failed for a missing scheme; otherwise `result` unchanged.
QString xcodePostRunRetry(const QString& result, const std::optional<QString>& cwd,
                          const CancelToken* cancel);

} // namespace ToolExecutor
