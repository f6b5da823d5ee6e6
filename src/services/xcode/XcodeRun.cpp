/*
 * Takes an Apple project folder from source to running app in one call: it checks the folder,
 * makes sure a project file exists, opens Xcode, builds in Release and launches the result. A
 * build that fails with a signing problem gets one signing repair and one more build. If the
 * launch fails, an AppleScript asks Xcode itself to run the app. Texts from the earlier steps are
 * gathered on the way and joined into the final answer, so the order of the steps is also the
 * order of the report.
 */
#include "services/xcode/XcodeTools.h"

#include "platform/PathText.h"
#include "platform/Shell.h"
#include "platform/Utf8File.h"
#include "services/xcode/MacAppLaunch.h"
#include "services/files/PathOpener.h"
#include "services/tools/RunnerOutput.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/XcodeProjectNames.h"

#include <QDir>
#include <QFileInfo>

namespace XcodeTools {

namespace {

// Brings Xcode forward and clicks Product → Run through System Events; the try block
// makes a missing menu item a silent no-op.
const char kRunScript[] = "tell application \"Xcode\"\n"
                          "    activate\n"
                          "    delay 1.5\n"
                          "end tell\n"
                          "tell application \"System Events\"\n"
                          "    tell process \"Xcode\"\n"
                          "        try\n"
                          "            click menu item \"Run\" of menu \"Product\" of menu bar 1\n"
                          "        end try\n"
                          "    end tell\n"
                          "end tell";

// The log's summary; the log itself when it names no error (a missing xcodebuild only
// says "command not found"), so that the answer always says why.
QString failureText(const QString& log)
{
    // An empty summary means that the parser found no error, no warning and no success mark. The
    // fallback keeps the last 4000 characters, because a command that fails usually says why at
    // the end.
    const QString summary = parseBuildLog(log).summary();
    return summary.isEmpty() ? log.trimmed().right(4000) : summary;
}

} // namespace

ToolResult runInXcode(const QString& path, const std::optional<QString>& preferredName, const CancelToken* cancel)
{
    const QString folder = AppleProjectFolder::resolveAppleProjectDirectory(path, preferredName);
    if (!QFileInfo(folder).isDir())
        return ToolResult::failure(QStringLiteral("Error: project folder missing — ") + path);
    // Refused before any project is generated or Xcode is opened, so a placeholder leaves no trace
    // of a run.
    if (ProjectNameSanitizer::isShellAppContent(folder))
        return ToolResult::failure(QStringLiteral("Error: placeholder shell only — write real Swift with "
                                                  "write_file/edit_file first, then xcode_run again.\nProject: ")
                                   + folder);
    QString note;
    // An empty result means there is nothing to report and the run goes on. Otherwise the text is
    // either a failure, marked by its "Error:" prefix, or a note for the answer. This comes before
    // opening so that Xcode finds a regenerated project.
    if (const std::optional<QString> ensured = ensureXcodeProject(folder, preferredName, cancel)) {
        if (ensured->startsWith(QLatin1String("Error:")))
            return ToolResult::failure(*ensured);
        note = *ensured + QLatin1Char('\n');
    }
    // Only the text is kept: a failure to open Xcode does not stop the build, but its message
    // reaches the answer.
    const QString opening = PathOpener::open(folder, QStringLiteral("Xcode")).text;
    const QString scheme = ToolExecutor::macAppScheme(folder);

    // The folder is already resolved, so no preferred name is passed on.
    BuildResult build = buildProject(folder, BuildConfiguration::Release, std::nullopt, cancel);
    if (!build.succeeded) {
        // Only a signing problem is worth a second try; a compile error would fail again in the
        // same way.
        if (!parseBuildLog(build.output).hasSigningIssue)
            return ToolResult::failure(QStringLiteral("❌ Build failed before Run:\n") + failureText(build.output));
        // A failed repair is returned as it is, since its own message explains what is missing,
        // such as a team.
        ToolResult signing = fixSigning(folder, std::nullopt, std::nullopt, cancel);
        if (!signing.ok)
            return signing;
        // There is no loop: a second failure is final, even if it is about signing again.
        build = buildProject(folder, BuildConfiguration::Release, std::nullopt, cancel);
        if (!build.succeeded)
            return ToolResult::failure(QStringLiteral("❌ Build failed after signing fix:\n") + failureText(build.output));
    }

    const ToolResult launched = ToolExecutor::launchMacApp(folder, cancel);
    // The reference stays valid because launched lives until the function returns.
    const QString& launch = launched.text;
    if (launched.ok)
        return ToolResult::success(QStringLiteral("✅ Xcode open + build OK + app launched\n") + note + opening
                                   + QLatin1Char('\n') + launch);

    // Both runs write the same script, so a second run at the same moment may replace it.
    const QString script = PathText::join(QDir::tempPath(), QStringLiteral("duzive_xcode_run.scpt"));
    (void)Utf8File::writeAtomically(script, QString::fromUtf8(kRunScript));
    // The temporary path is quoted because it may hold spaces. "2>&1" brings osascript's error
    // text into the answer, where the failure branch shows it after the launch error.
    const QString scripted =
        ToolExecutor::runTerminal(QStringLiteral("osascript ") + Shell::quote(script) + QStringLiteral(" 2>&1"),
                                  std::nullopt, cancel);
    // Only osascript's success means Xcode was told to run the app.
    if (!RunnerOutput::succeeded(scripted))
        return ToolResult::failure(QStringLiteral("Error: built ") + scheme
                                   + QStringLiteral(" but could neither launch it nor trigger Product → Run in Xcode\n")
                                   + note + opening + QLatin1Char('\n') + launch + QLatin1Char('\n')
                                   + scripted.trimmed());
    return ToolResult::success(QStringLiteral("✅ Opened Xcode, built ") + scheme
                               + QStringLiteral(", triggered Product → Run\n") + note + opening + QLatin1Char('\n')
                               + scripted.trimmed());
}

} // namespace XcodeTools
