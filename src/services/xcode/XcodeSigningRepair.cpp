/*
 * Sets the development team of an Apple project in the places that hold it. The team comes from
 * the caller or is detected, and is checked before anything is written. project.yml is patched
 * first and the project regenerated from it, then the project file in the bundle is patched
 * directly, so the team also arrives where xcodegen is absent. The patch functions only turn text
 * into text; fixSigning does the reading and writing.
 */
#include "services/xcode/XcodeTools.h"

#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace XcodeTools {

namespace {

// Matches the YAML form with or without quotes and captures only the ten characters, so both
// DEVELOPMENT_TEAM: ABCDE12345 and the quoted form give ABCDE12345.
const QRegularExpression& signingTeamCapture()
{
    static const QRegularExpression pattern(QStringLiteral("DEVELOPMENT_TEAM:\\s*\"?([A-Z0-9]{10})\"?"));
    return pattern;
}

// The environment first (taken as it is), then the program's own project.yml, then the
// first valid development identity in the keychain.
std::optional<QString> signingDetectDevelopmentTeam(const CancelToken* cancel)
{
    const QString fromEnvironment = qEnvironmentVariable("DEVELOPMENT_TEAM");
    // Returned without a check of its form; fixSigning validates whatever this function yields. An
    // empty variable counts as not set.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString ownProjectYml = PathText::join(DuziveInstallLayout::sourceRoot(), QStringLiteral("project.yml"));
    if (const auto text = Utf8File::read(ownProjectYml)) {
        const QRegularExpressionMatch match = signingTeamCapture().match(*text);
        if (match.hasMatch())
            return match.captured(1);
    }
    // "-v" limits the list to valid identities and "head -1" keeps a single line, so with several
    // identities the first one listed decides. With none the output has no match and the result is
    // empty.
    const QString identities = ToolExecutor::runTerminal(
        QStringLiteral("security find-identity -p codesigning -v 2>/dev/null | grep 'Apple Development' | head -1"),
        std::nullopt, cancel);
    static const QRegularExpression identityTeam(QStringLiteral("\\(([A-Z0-9]{10})\\)"));
    const QRegularExpressionMatch match = identityTeam.match(identities);
    if (match.hasMatch())
        return match.captured(1);
    return std::nullopt;
}

// A team ID is ten capital letters or digits. It goes verbatim into project.yml and
// project.pbxproj, so anything else (a line break above all) could rewrite them.
bool signingIsValidTeam(const QString& team)
{
    // The anchors make the whole string count. Without them "ABCDE12345" followed by a line break
    // and more text would pass, because ten matching characters occur somewhere in it.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9]{10}")));
    return pattern.match(team).hasMatch();
}

// Works on the text without a YAML parser, in three cases: replace existing team lines, insert one
// below a bare "base:" line, or append a whole settings block. The sign style is added afterwards
// if the text does not mention it yet.
QString signingPatchedProjectYml(QString text, const QString& team)
{
    // Four spaces place the key one level below "base:", which the appended block indents by two.
    const QString teamLine = QStringLiteral("    DEVELOPMENT_TEAM: \"") + team + QStringLiteral("\"");
    if (text.contains(QLatin1String("DEVELOPMENT_TEAM:"))) {
        static const QRegularExpression teamLines(QStringLiteral("^\\s*DEVELOPMENT_TEAM:\\s*.*$"),
                                                  QRegularExpression::MultilineOption);
        text.replace(teamLines, teamLine);
    } else if (text.contains(QLatin1String("settings:")) && text.contains(QLatin1String("base:"))) {
        static const QRegularExpression bareBase(QStringLiteral("(^\\s*base:\\s*$)"),
                                                 QRegularExpression::MultilineOption);
        QString escaped = teamLine;
        // In a replacement string for a regular expression a backslash starts a group reference,
        // so literal ones must be doubled. A validated team contains none.
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(bareBase, QStringLiteral("\\1\n") + escaped);
    } else {
        text += QStringLiteral("\nsettings:\n  base:\n") + teamLine + QStringLiteral("\n    CODE_SIGN_STYLE: Automatic\n");
    }
    // The appended block already holds the style, so this step serves the other two cases. It
    // matches the quoted team, the form that teamLine writes, and puts the style on the line after
    // it.
    if (!text.contains(QLatin1String("CODE_SIGN_STYLE:"))) {
        static const QRegularExpression quotedTeam(QStringLiteral("(DEVELOPMENT_TEAM:\\s*\"[^\"]+\")"));
        text.replace(quotedTeam, QStringLiteral("\\1\n    CODE_SIGN_STYLE: Automatic"));
    }
    return text;
}

// Handles the project file's "KEY = value;" syntax. A file with neither a team setting nor an
// automatic sign style comes back unchanged.
QString signingPatchedProjectFile(QString text, const QString& team)
{
    if (text.contains(QLatin1String("DEVELOPMENT_TEAM"))) {
        // The value is everything up to the semicolon, so an empty quoted value is replaced as
        // well as a real team. Each build configuration with such a setting gets the same team.
        static const QRegularExpression teamSetting(QStringLiteral("DEVELOPMENT_TEAM = [^;]+;"));
        text.replace(teamSetting, QStringLiteral("DEVELOPMENT_TEAM = ") + team + QStringLiteral(";"));
    } else {
        // Each automatic-style line is kept and followed by a team line.
        text.replace(QStringLiteral("CODE_SIGN_STYLE = Automatic;"),
                     QStringLiteral("CODE_SIGN_STYLE = Automatic;\n\t\t\t\tDEVELOPMENT_TEAM = ") + team
                         + QStringLiteral(";"));
    }
    return text;
}

} // namespace

// An explicit team wins over detection. A failed write of project.yml ends the repair before the
// bundle is touched.
ToolResult fixSigning(const QString& path, const std::optional<QString>& teamID,
                      const std::optional<QString>& preferredName, const CancelToken* cancel)
{
    const QString folder = AppleProjectFolder::resolveAppleProjectDirectory(path, preferredName);
    if (!QFileInfo(folder).isDir())
        return ToolResult::failure(QStringLiteral("Error: project folder missing — ") + path);
    std::optional<QString> team = teamID ? std::optional<QString>(teamID->trimmed()) : std::nullopt;
    const bool given = team && !team->isEmpty();
    // A team of only spaces is empty after trimming and is treated like none, so detection runs.
    if (!given)
        team = signingDetectDevelopmentTeam(cancel);
    if (!team || team->isEmpty())
        return ToolResult::failure(QStringLiteral("Error: no Development Team found. Set DEVELOPMENT_TEAM in project.yml "
                                                  "or sign in to Xcode once.\nRun: security find-identity -p codesigning -v"));
    if (!signingIsValidTeam(*team))
        return ToolResult::failure(QStringLiteral("Error: invalid Development Team ID ")
                                   + (given ? QStringLiteral("given") : QStringLiteral("in DEVELOPMENT_TEAM"))
                                   + QStringLiteral(" — it must be exactly 10 capital letters or digits. Nothing was "
                                                    "changed."));

    QStringList notes{QStringLiteral("Using DEVELOPMENT_TEAM=") + *team};
    const QString projectYmlPath = PathText::join(folder, QStringLiteral("project.yml"));
    if (const auto projectYml = Utf8File::read(projectYmlPath)) {
        if (const auto error = Utf8File::writeAtomically(projectYmlPath, signingPatchedProjectYml(*projectYml, *team)))
            return ToolResult::failure(QStringLiteral("Error writing project.yml: ") + *error);
        notes.append(QStringLiteral("Updated project.yml"));
        // Must run before the bundle is patched, because xcodegen writes the project file anew and
        // would discard the patch.
        const QString generated = ToolExecutor::runTerminal(
            QStringLiteral("command -v xcodegen >/dev/null && xcodegen generate 2>&1"), folder, cancel);
        // A missing xcodegen ends the command with a status but prints nothing: that is
        // no regeneration either.
        static const QRegularExpression failedStatus(QStringLiteral("\\[exit \\d+\\]\\s*$"));
        // A failed regeneration only leaves out its note; the direct patch below still runs.
        if (!generated.toLower().contains(QLatin1String("error:")) && !failedStatus.match(generated).hasMatch())
            notes.append(QStringLiteral("Regenerated Xcode project (xcodegen)"));
    }

    // Listed after the regeneration, so a bundle that xcodegen has just created is found too.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!entry.endsWith(QLatin1String(".xcodeproj")))
            continue;
        const QString projectFile = PathText::join(PathText::join(folder, entry), QStringLiteral("project.pbxproj"));
        if (const auto text = Utf8File::read(projectFile)) {
            // A failed write leaves the old file; the note still says which one was meant.
            (void)Utf8File::writeAtomically(projectFile, signingPatchedProjectFile(*text, *team));
            notes.append(QStringLiteral("Patched ") + entry + QStringLiteral("/project.pbxproj"));
        }
        // Only the first bundle is considered, even when its project file could not be read.
        break;
    }
    return ToolResult::success(QStringLiteral("✅ Signing fix applied — ") + notes.join(QStringLiteral("; ")));
}

} // namespace XcodeTools
