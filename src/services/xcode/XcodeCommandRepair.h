#pragma once

#include "services/tools/ShellRunner.h"

#include <QString>
#include <optional>

class CancelToken;

// Repairs of xcodebuild command lines that models get wrong (a folder or agent role as
// the scheme, a project path relative to the wrong folder, the workspace or pbxproj as
// target, the parent folder as working folder). Each repair is reported to the model by
// a note in parentheses at the end of the result. The shell runner calls the two run
// steps through the XcodeRunRepair that installXcodeCommandRepair() registers.
namespace ToolExecutor {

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

// The repair before an xcodebuild command runs; `cwd` is already normalised.
XcodePreRun xcodePreRunRepair(const QString& command, const std::optional<QString>& cwd,
                              const CancelToken* cancel);

// The retry after a run that failed for a missing scheme; otherwise `result` unchanged.
QString xcodePostRunRetry(const QString& result, const std::optional<QString>& cwd,
                          const CancelToken* cancel);

// The two run steps above as the shell runner's repair.
class XcodeCommandRepair final : public XcodeRunRepair {
public:
    XcodePreRun beforeRun(const QString& command, const std::optional<QString>& cwd,
                          const CancelToken* cancel) override;
    QString afterRun(const QString& result, const std::optional<QString>& cwd, const CancelToken* cancel) override;
};

// Registers XcodeCommandRepair in the ServiceRegistry for the shell runner.
void installXcodeCommandRepair();

} // namespace ToolExecutor
