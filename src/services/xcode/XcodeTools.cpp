/*
 * Generates, builds and diagnoses Xcode projects through shell commands. Commands run in the
 * resolved project folder, and their combined output is the raw material: parseBuildLog sorts it
 * line by line into errors, warnings and flags, and buildProject takes its verdict from that.
 * ensureXcodeProject restores an absent project file from project.yml, and judges the outcome by
 * what is on disk as well as by the text. Failures are returned as text, not thrown.
 */
#include "services/xcode/XcodeTools.h"

#include "platform/Shell.h"
#include "platform/PathText.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/XcodeProjectNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace XcodeTools {

namespace {

// Lines that speak of code signing problems even without "error:".
bool matchesSigningCue(const QString& lower)
{
    static const char* const cues[] = {
        "signing", "codesign", "provisioning profile", "development team", "no signing certificate",
        "requires a development team", "code sign error", "expired profile", "signing certificate", "team id",
    };
    for (const char* cue : cues) {
        if (lower.contains(QLatin1String(cue)))
            return true;
    }
    return false;
}

// Returns the bundle's name without the folder, or an empty string when there is none;
// holdsProjectFile accepts that empty string and answers false.
QString firstXcodeproj(const QString& folder)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String(".xcodeproj")))
            return entry;
    }
    return {};
}

QString xcodegenInFolder(const QString& folder, const CancelToken* cancel)
{
    // Callers also check for the project file afterwards, since the printed text alone does not
    // prove that one was written.
    return ToolExecutor::runTerminal(
        QStringLiteral("command -v xcodegen >/dev/null && xcodegen generate 2>&1 || echo 'xcodegen not installed'"),
        folder, cancel);
}

// A ".xcodeproj" is a folder, and it can exist without the file that describes the project; only
// that file makes it usable.
bool holdsProjectFile(const QString& folder, const QString& bundle)
{
    return !bundle.isEmpty()
        && QFileInfo::exists(PathText::join(PathText::join(folder, bundle), QStringLiteral("project.pbxproj")));
}

} // namespace

// The headings give the full counts while the lists are cut: 30 errors produce "ERRORS (30):"
// followed by the first 12. The result is empty if nothing was recognised, and callers can use
// that to fall back to the raw log.
QString ParsedBuildLog::summary() const
{
    QStringList lines;
    if (succeeded)
        lines.append(QStringLiteral("BUILD SUCCEEDED"));
    if (!errors.isEmpty()) {
        lines.append(QStringLiteral("ERRORS (%1):").arg(errors.size()));
        lines.append(errors.mid(0, 12));
    }
    if (!warnings.isEmpty()) {
        lines.append(QStringLiteral("WARNINGS (%1):").arg(warnings.size()));
        lines.append(warnings.mid(0, 8));
    }
    return lines.join(QLatin1Char('\n'));
}

ParsedBuildLog parseBuildLog(const QString& log)
{
    // Splitting at either character makes a Windows line ending yield an additional empty line,
    // which is skipped below.
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r]"));
    ParsedBuildLog parsed;
    const QStringList lines = log.split(lineBreak);
    for (const QString& raw : lines) {
        qsizetype begin = 0;
        qsizetype end = raw.size();
        while (begin < end && (raw.at(begin) == QLatin1Char(' ') || raw.at(begin) == QLatin1Char('\t')))
            ++begin;
        while (end > begin && (raw.at(end - 1) == QLatin1Char(' ') || raw.at(end - 1) == QLatin1Char('\t')))
            --end;
        const QString line = raw.mid(begin, end - begin);
        if (line.isEmpty())
            continue;
        const QString lower = line.toLower();
        // This flag is set apart from the sorting below, so the same line can also be recorded as
        // an error.
        if (lower.contains(QLatin1String("invalid redeclaration")) || lower.contains(QLatin1String("redeclaration of")))
            parsed.hasRedeclaration = true;
        // The order of the tests matters: a line with both "error:" and "warning:" counts as an
        // error only.
        if (lower.contains(QLatin1String("error:")) || lower.startsWith(QStringLiteral("❌"))) {
            parsed.errors.append(line);
            if (matchesSigningCue(lower))
                parsed.hasSigningIssue = true;
        } else if (lower.contains(QLatin1String("warning:"))) {
            // A warning that mentions signing does not raise the signing flag, so it alone does
            // not lead to a signing repair.
            parsed.warnings.append(line);
        } else if (matchesSigningCue(lower)) {
            parsed.hasSigningIssue = true;
            // Signing messages without "error:" are often repeated; each distinct one is kept once
            // so that they do not fill the 12 lines of the summary.
            if (!parsed.errors.contains(line))
                parsed.errors.append(line);
        }
    }
    // Read from the whole log and independent of the lists, so a build can succeed and still carry
    // recorded errors or warnings.
    parsed.succeeded = log.contains(QLatin1String("BUILD SUCCEEDED")) || log.contains(QStringLiteral("✅"));
    return parsed;
}

// The last test needs all three words, in any order and on any lines, because "not found" alone
// would also match a missing file or command.
bool hasMissingSchemeError(const QString& log)
{
    const QString lower = log.toLower();
    return lower.contains(QLatin1String("does not contain a scheme named"))
        || lower.contains(QLatin1String("scheme not found")) || lower.contains(QLatin1String("unknown scheme"))
        || (lower.contains(QLatin1String("xcodebuild")) && lower.contains(QLatin1String("scheme"))
            && lower.contains(QLatin1String("not found")));
}

QString toRaw(BuildConfiguration configuration)
{
    switch (configuration) {
    case BuildConfiguration::Debug:
        return QStringLiteral("Debug");
    case BuildConfiguration::Release:
        return QStringLiteral("Release");
    }
    // Reached only by a value outside the enumeration; it keeps the command line valid.
    return QStringLiteral("Release");
}

// Each refusal returns before a command runs, with its reason in the output and success set to
// false, so callers can treat it like a failed build.
BuildResult buildProject(const QString& path, BuildConfiguration configuration,
                         const std::optional<QString>& preferredName, const CancelToken* cancel)
{
    const QString folder = AppleProjectFolder::resolveAppleProjectDirectory(path, preferredName);
    if (!QFileInfo(folder).isDir())
        return {QStringLiteral("Error: project folder missing — ") + path, false};
    // Gets the caller's path and name, not the resolved folder.
    if (const auto refusal = ProjectScaffolder::xcodeBuildPreflight(path, preferredName))
        return {*refusal, false};
    if (ProjectNameSanitizer::isShellAppContent(folder))
        return {QStringLiteral("Error: placeholder shell only — use write_file/edit_file to implement Swift "
                               "first, then build again.\nProject: ")
                    + folder,
                false};
    const QString scheme = ToolExecutor::macAppScheme(folder);
    QStringList lines;
    if (QFileInfo::exists(PathText::join(folder, QStringLiteral("project.yml")))) {
        // A project file that is present is not regenerated, so direct changes to it, such as a
        // team set by fixSigning, survive the build.
        if (!holdsProjectFile(folder, firstXcodeproj(folder)))
            lines.append(QStringLiteral("command -v xcodegen >/dev/null && xcodegen generate 2>&1"));
    }
    lines.append(QStringLiteral("xcodebuild -scheme ") + Shell::quote(scheme) + QStringLiteral(" -destination 'platform=macOS' -configuration ")
                 + toRaw(configuration) + QStringLiteral(" build 2>&1"));
    // The commands are joined by a line break and not by "&&", so xcodebuild still runs when
    // xcodegen is not installed, and its output then says what is wrong.
    const QString output = ToolExecutor::runTerminal(lines.join(QLatin1Char('\n')), folder, cancel);
    return {output, parseBuildLog(output).succeeded};
}

// The result has three meanings: empty when there is nothing to report, a text starting with
// "Error:" for a failed repair, and other text for a note on what was done. runInXcode tells them
// apart by that prefix, so it must stay.
std::optional<QString> ensureXcodeProject(const QString& path, const std::optional<QString>& preferredName,
                                          const CancelToken* cancel)
{
    const QString folder = AppleProjectFolder::resolveAppleProjectDirectory(path, preferredName);
    if (!QFileInfo(folder).isDir() || !QFileInfo::exists(PathText::join(folder, QStringLiteral("project.yml"))))
        return std::nullopt;
    const QString bundle = firstXcodeproj(folder);
    if (bundle.isEmpty()) {
        const QString output = xcodegenInFolder(folder, cancel);
        // Only a project that now exists counts as regenerated: a missing xcodegen prints
        // no "error:" either.
        if (output.toLower().contains(QLatin1String("error:")) || !holdsProjectFile(folder, firstXcodeproj(folder)))
            return std::nullopt;
        return QStringLiteral("Regenerated Xcode project (xcodegen)");
    }
    if (holdsProjectFile(folder, bundle))
        return std::nullopt;
    const QString output = xcodegenInFolder(folder, cancel);
    // Here the bundle already exists, so the file must appear inside that same one; a new bundle
    // under another name does not count as a repair.
    if (!output.toLower().contains(QLatin1String("error:")) && holdsProjectFile(folder, bundle))
        return QStringLiteral("Auto-repaired missing project.pbxproj via xcodegen");
    return QStringLiteral("Error: missing ") + bundle + QStringLiteral("/project.pbxproj — xcodegen failed\n") + output;
}

} // namespace XcodeTools
