/*
 * Repairs an xcodebuild command before it runs and, when a run fails for a missing scheme, builds
 * the project another way and returns that output instead. The pre-run step first settles the
 * working folder, then replaces a malformed target, then corrects the -project option and last the
 * -scheme option. That order matters, because each later step looks up files and the scheme in the
 * folder the earlier ones chose. A plan with a final result means the work was done or refused
 * here; otherwise the plan carries the command, folder and note for the run.
 */
#include "services/xcode/XcodeCommandRepair.h"

#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/xcode/XcodeTools.h"
#include "platform/ServiceRegistry.h"
#include "platform/PathText.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/tools/LoginShell.h"
#include "services/tools/TerminalStream.h"
#include "services/tools/XcodeProjectNames.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace ToolExecutor {

namespace {

// Every match replaced by `replacement` taken literally (a path may hold backslashes).
QString replaceMatches(const QString& text, const QRegularExpression& pattern, const QString& replacement)
{
    // Copies the text between matches and puts the replacement in place of each match.
    // QString::replace with a regular expression would read a sequence such as \1 in the
    // replacement as a capture reference, so a path must not go through it.
    QString result;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(last, match.capturedStart() - last);
        result += replacement;
        last = match.capturedEnd();
    }
    result += text.mid(last);
    return result;
}

QString destinationScheme(const QString& scheme)
{
    // The scheme is quoted because the line is handed to a shell, where a name with a space would
    // otherwise split into two arguments.
    return QStringLiteral("xcodebuild -scheme ") + Shell::quote(scheme) + QStringLiteral(" -destination 'platform=macOS'");
}

bool holdsProjectFiles(const QString& folder)
{
    if (QFileInfo::exists(PathText::join(folder, QStringLiteral("project.yml"))))
        return true;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String(".xcodeproj")))
            return true;
    }
    return false;
}

QString buildAppleApp(const QString& folder, const CancelToken* cancel)
{
    // Only the text of the build is kept. The pre-run repair and the retry both build through
    // here, and each appends its own note to that text.
    return ProjectScaffolder::build(QStringLiteral("apple_app"), folder, cancel).text;
}

} // namespace

// Tries three places for the named project, in order: the project folder itself, a subfolder named
// after the project, and a project.yml in that subfolder. With projectDir /w and "-project
// Old/Bar.xcodeproj", it looks for /w/Bar.xcodeproj, then /w/Bar/Bar.xcodeproj, then
// /w/Bar/project.yml. When none exists, or the option has no value, the command comes back
// unchanged.
XcodeInvocationFix fixXcodebuildInvocation(const QString& command, const QString& projectDir)
{
    const XcodeInvocationFix unchanged{command, std::nullopt, std::nullopt};
    if (!command.contains(QLatin1String("xcodebuild")) || !command.contains(QLatin1String("-project")))
        return unchanged;
    const QRegularExpressionMatch match = projectOption().match(command);
    const QString value = match.hasMatch() ? optionValue(match) : QString();
    if (value.isEmpty())
        return unchanged;

    const QString file = PathText::lastComponent(value);
    // A dot in first place does not count as the start of an extension, so the base name is never
    // empty for a file such as ".xcodeproj".
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? file.left(dot) : file;

    if (QFileInfo::exists(PathText::join(projectDir, file))) {
        // The command will run in the folder that holds the project, where xcodebuild finds it
        // without the option. Taking the option out can leave two spaces side by side, which the
        // next lines reduce.
        QString repaired = replaceMatches(command, projectOption(), QString());
        repaired.replace(QLatin1String("xcodebuild  "), QLatin1String("xcodebuild "));
        repaired.replace(QLatin1String("  "), QLatin1String(" "));
        repaired = Text::trimmed(repaired);
        // The replacement itself begins with "xcodebuild", so the rest of the line stays behind
        // it: with scheme Bar, "xcodebuild build" becomes xcodebuild with -scheme Bar, the macOS
        // destination and then "build".
        if (!repaired.contains(QLatin1String("-scheme")))
            repaired.replace(QLatin1String("xcodebuild"), destinationScheme(macAppScheme(projectDir)));
        return {repaired, projectDir, QStringLiteral("fixed xcodebuild — removed -project (build from project folder)")};
    }
    const QString nestedFolder = PathText::join(projectDir, base);
    const QString nested = PathText::join(nestedFolder, file);
    if (QFileInfo::exists(nested)) {
        // Here the option stays but gets the full path, so it holds in whatever folder the command
        // runs; the rest of the line is kept.
        return {replaceMatches(command, projectOption(), QStringLiteral("-project ") + Shell::quote(nested)),
                nestedFolder, QStringLiteral("fixed xcodebuild -project → absolute path")};
    }
    if (QFileInfo::exists(PathText::join(nestedFolder, QStringLiteral("project.yml")))) {
        // This case composes a new command instead of editing the old one: the action and options
        // of the original are replaced by a Release build for macOS.
        return {QStringLiteral("xcodebuild -scheme ") + Shell::quote(base)
                    + QStringLiteral(" -destination 'platform=macOS' -configuration Release build 2>&1"),
                nestedFolder, QStringLiteral("fixed xcodebuild — retargeted to ") + base + QLatin1Char('/')};
    }
    return unchanged;
}

QString sanitizeXcodebuildCommand(const QString& command, const QString& projectDir)
{
    if (!command.contains(QLatin1String("xcodebuild")) || !command.contains(QLatin1String("-scheme")))
        return command;
    // Without a known scheme for the folder there is nothing better to offer, so the command is
    // left as it is.
    const QString scheme = macAppScheme(projectDir);
    if (scheme.isEmpty())
        return command;
    const QRegularExpressionMatch match = schemeOption().match(command);
    if (!match.hasMatch())
        return command;
    const QString named = optionValue(match);
    // A name that differs from the folder's scheme only in case is accepted: with scheme "Bar",
    // "-scheme bar" stays, while "-scheme Coder" becomes "-scheme Bar".
    if (named.isEmpty() || named.compare(scheme, Qt::CaseInsensitive) == 0)
        return command;
    return replaceMatches(command, schemeOption(), QStringLiteral("-scheme ") + Shell::quote(scheme));
}

XcodePreRun xcodePreRunRepair(const QString& command, const std::optional<QString>& cwd, const CancelToken* cancel)
{
    // Starts as "run the command as given", so an early return without a final result changes
    // nothing.
    XcodePreRun plan{std::nullopt, command, cwd, QString()};
    // The scheme in the command serves as a hint for finding the project folder. A name from the
    // invalid list would mislead that search, so it is dropped; the lookup is made in lower case.
    std::optional<QString> preferred = xcodebuildScheme(command);
    if (preferred && invalidXcodeSchemeNames().contains(preferred->toLower()))
        preferred.reset();
    if (!cwd || cwd->isEmpty())
        return plan;
    QString folder = *cwd;

    const QString projectFolder = AppleProjectFolder::resolveAppleProjectDirectory(folder, preferred);
    // The preflight is asked only when the resolved folder holds no project. If it refuses, its
    // text becomes a failed result; if it does not, the repair goes on.
    if (!AppleProjectFolder::hasXcodeProjectArtifacts(projectFolder)) {
        if (auto refusal = ProjectScaffolder::xcodeBuildPreflight(folder, preferred)) {
            plan.finalResult = ToolResult::failure(std::move(*refusal));
            return plan;
        }
    }
    if (projectFolder != folder) {
        // The project lies in another folder than the one given, so it is built there at once and
        // the original command is not used.
        if (AppleProjectFolder::hasXcodeProjectArtifacts(projectFolder)) {
            plan.finalResult = ToolResult::success(buildAppleApp(projectFolder, cancel)
                                                   + QStringLiteral("\n\n(fixed xcodebuild cwd → ") + projectFolder
                                                   + QLatin1Char(')'));
            return plan;
        }
        folder = projectFolder;
    }

    QString line = command;
    const bool namesBadTarget = line.contains(QLatin1String("project.xcworkspace")) || line.contains(QLatin1String("project.pbxproj"));
    // These two names are files inside a project bundle. A line that also has -workspace or
    // -scheme is left to the later steps.
    if (namesBadTarget && !line.contains(QLatin1String("-workspace")) && !line.contains(QLatin1String("-scheme"))) {
        if (!QFileInfo::exists(PathText::join(folder, QStringLiteral("project.yml")))) {
            const QString rerun = destinationScheme(macAppScheme(folder)) + QStringLiteral(" build 2>&1");
            // The event carries the replacement command, not the one asked for, and is sent before
            // the shell starts so that it precedes the run.
            emitTerminalEvent(TerminalStreamEvent::beginCommand(rerun, folder));
            const QProcessEnvironment environment = loginShellEnvironment();
            plan.finalResult = ToolResult::success(shell(loginShell(), loginShellArguments(rerun), folder, cancel,
                                                         &environment)
                                                   + QStringLiteral("\n\n(fixed malformed xcodebuild command)"));
        } else {
            plan.finalResult = ToolResult::success(buildAppleApp(folder, cancel)
                                                   + QStringLiteral("\n\n(fixed bad xcodebuild — used build_project instead)"));
        }
        return plan;
    }

    // Works on the folder settled above and may move it once more, to the project's subfolder.
    const XcodeInvocationFix fix = fixXcodebuildInvocation(line, folder);
    if (fix.command != line) {
        line = fix.command;
        plan.note = fix.note ? QStringLiteral("\n\n(") + *fix.note + QLatin1Char(')') : QString();
    }
    if (fix.cwd && *fix.cwd != folder)
        folder = *fix.cwd;

    // Must follow the folder change: the scheme is looked up in the folder where the command will
    // run, so a -project repair that moved to /w/Bar has the scheme checked against /w/Bar, not
    // /w.
    const QString sanitized = sanitizeXcodebuildCommand(line, folder);
    if (sanitized != line) {
        line = sanitized;
        // Appended rather than assigned, so a command repaired in both options reports both notes.
        plan.note += QStringLiteral("\n\n(fixed xcodebuild scheme → ") + macAppScheme(folder) + QLatin1Char(')');
    }
    plan.command = line;
    plan.cwd = folder;
    return plan;
}

QString xcodePostRunRetry(const QString& result, const std::optional<QString>& cwd, const CancelToken* cancel)
{
    // The retry's own build runs xcodebuild through the runner again; a build that
    // still names a missing scheme must not retry itself without end.
    thread_local bool retrying = false;
    // The flag is kept per thread, so a retry on one thread does not hold back a retry on another.
    // The folder is listed only after the cheaper tests have passed.
    if (retrying || !cwd || cwd->isEmpty() || !XcodeTools::hasMissingSchemeError(result) || !holdsProjectFiles(*cwd))
        return result;
    retrying = true;
    const QString rebuilt = buildAppleApp(*cwd, cancel);
    retrying = false;
    // The output of the failed run is dropped; the caller sees the rebuild's text and the note.
    return rebuilt + QStringLiteral("\n\n(auto-retry via build_project — AI used wrong Xcode scheme)");
}

XcodePreRun XcodeCommandRepair::beforeRun(const QString& command, const std::optional<QString>& cwd,
                                          const CancelToken* cancel)
{
    return xcodePreRunRepair(command, cwd, cancel);
}

QString XcodeCommandRepair::afterRun(const QString& result, const std::optional<QString>& cwd, const CancelToken* cancel)
{
    return xcodePostRunRetry(result, cwd, cancel);
}

void installXcodeCommandRepair()
{
    // One shared instance is enough, since the class adds no state of its own and both of its
    // methods only forward their arguments.
    ServiceRegistry::set<XcodeRunRepair>(std::make_shared<XcodeCommandRepair>());
}

} // namespace ToolExecutor
