#include "services/distribution/AppDistributionSteps.h"

#include "platform/PathText.h"
#include "platform/ServiceRegistry.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/distribution/DistributionLiveFeed.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/XcodeProjectNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariantMap>

namespace AppDistributionService {

namespace {

// A Team ID of letters and digits goes on the command line as it is; anything else is
// quoted, so that no entry can add to the command.
QString teamWord(const QString& team)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]+")));
    return plain.match(team).hasMatch() ? team : Shell::quote(team);
}

// Without the Xcode tools registered (a build without them) the log is shown as it is
// and signing is never repaired.
XcodeArchiveTools::ArchiveLog parsedArchiveLog(const QString& output)
{
    if (const auto tools = ServiceRegistry::get<XcodeArchiveTools>())
        return tools->parseBuildLog(output);
    return {Text::suffix(output, 1200), false};
}

// A command's reply that holds nothing but the runner's exit mark, or nothing at all.
bool printedNothing(const QString& reply)
{
    static const QRegularExpression onlyExitMark(QRegularExpression::anchoredPattern(QStringLiteral("\\s*\\[exit -?\\d+\\]\\s*")));
    const QString trimmed = Text::trimmed(reply);
    return trimmed.isEmpty() || onlyExitMark.match(trimmed).hasMatch();
}

} // namespace

void appendLive(const QString& title, const QString& detail, const QString& body, DistributionLiveFeed::Outcome outcome)
{
    DistributionLiveFeed::post(title, detail, body, outcome);
}

QString resolveScheme(const QString& projectFolder, const QString& fallback)
{
    const QString scheme = ToolExecutor::macAppScheme(projectFolder);
    if (scheme.isEmpty() || scheme == QLatin1String("App"))
        return fallback;
    return scheme;
}

QString signingGuidance(const XcodeArchiveTools::ArchiveLog& parsed, const QString& team, const QString& signingFixNote)
{
    QStringList lines{
        QStringLiteral("Signing guidance:"),
        QStringLiteral("1) Confirm Team ID ") + team + QStringLiteral(" is valid in Apple Developer."),
        QStringLiteral("2) Check local signing identities: `security find-identity -p codesigning -v`."),
        QStringLiteral("3) Open the project once in Xcode and accept any signing prompts."),
    };
    if (parsed.hasSigningIssue)
        lines << QStringLiteral("Detected signing/provisioning errors in archive output.");
    if (!signingFixNote.isEmpty())
        lines << QStringLiteral("Auto-fix attempt: ") + signingFixNote;
    return lines.join(QLatin1Char('\n'));
}

QString archivePath(const QString& projectFolder, const QString& scheme, DistributionPlatform platform)
{
    return PathText::join(projectFolder, QStringLiteral("build/archive/")) + scheme + QLatin1Char('-') + toRaw(platform)
        + QStringLiteral(".xcarchive");
}

QString archiveCommand(const QString& scheme, DistributionPlatform platform, const QString& archive, const QString& team)
{
    return QStringLiteral("xcodebuild -scheme ") + Shell::quote(scheme)
        + QStringLiteral(" -configuration Release   -destination ") + Shell::quote(archiveDestination(platform))
        + QStringLiteral("   -archivePath ") + Shell::quote(archive) + QStringLiteral("   archive DEVELOPMENT_TEAM=")
        + teamWord(team) + QStringLiteral(" -allowProvisioningUpdates 2>&1");
}

bool archiveSucceeded(const QString& output, const QString& archive, const QDateTime& startedAt)
{
    if (output.contains(QLatin1String("ARCHIVE SUCCEEDED")))
        return true;
    const QFileInfo written(archive);
    if (!written.exists())
        return false;
    // File times are kept in whole seconds on some file systems.
    const QDateTime since = QDateTime::fromSecsSinceEpoch(startedAt.toSecsSinceEpoch());
    return written.lastModified() >= since;
}

ToolResult archiveWithTeam(const QString& projectPath, DistributionPlatform platform, const QString& team,
                        const CancelToken& cancel)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    const QString scheme = resolveScheme(folder, fallbackScheme(platform));
    // A folder that cannot be made is reported by xcodebuild itself.
    QDir().mkpath(PathText::join(folder, QStringLiteral("build/archive")));
    const QString archive = archivePath(folder, scheme, platform);

    if (QFileInfo::exists(PathText::join(folder, QStringLiteral("project.yml")))) {
        const QString generated = ToolExecutor::runTerminal(
            QStringLiteral("command -v xcodegen >/dev/null && xcodegen generate 2>&1"), folder, &cancel);
        // A missing xcodegen or a failed generation does not stop the archive. A missing
        // one prints nothing and leaves only the exit mark: nothing was prepared then.
        if (!printedNothing(generated))
            appendLive(QStringLiteral("Archive"), QStringLiteral("Prepared project via xcodegen"),
                       Text::suffix(generated, 400));
    }

    appendLive(QStringLiteral("Archive"),
               QStringLiteral("Archiving ") + scheme + QStringLiteral(" for ") + toRaw(platform) + QStringLiteral("…"),
               QStringLiteral("Team ") + team);
    // The wall clock, not the program's clock: it is compared with the archive's file time.
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    const QString output = ToolExecutor::runTerminal(archiveCommand(scheme, platform, archive, team), folder, &cancel);

    if (archiveSucceeded(output, archive, startedAt)) {
        appendLive(QStringLiteral("Archive"), QStringLiteral("✅ Archive succeeded"), archive,
                   DistributionLiveFeed::Outcome::succeeded);
        return ToolResult::success(QStringLiteral("✅ Archive → ") + archive + QStringLiteral("\n\n") + Text::suffix(output, 1200));
    }

    XcodeArchiveTools::ArchiveLog parsed = parsedArchiveLog(output);
    // A failure without an error line (a missing xcodebuild, a time-out) still tells why.
    if (Text::trimmed(parsed.summary).isEmpty())
        parsed.summary = Text::suffix(Text::trimmed(output), 400);
    QString note;
    const QString lowered = output.toLower();
    if (lowered.contains(QLatin1String("signing")) || lowered.contains(QLatin1String("provisioning"))) {
        // One repair; the user archives again.
        if (const auto tools = ServiceRegistry::get<XcodeArchiveTools>())
            note = tools->fixSigning(folder, team, &cancel);
        appendLive(QStringLiteral("Signing"), QStringLiteral("⚠️ Signing issue — attempted fix"), note);
    }
    const QString guidance = signingGuidance(parsed, team, note);
    appendLive(QStringLiteral("Archive"), QStringLiteral("❌ Archive failed"), parsed.summary,
               DistributionLiveFeed::Outcome::failed);
    return ToolResult::failure(QStringLiteral("❌ Archive failed\n\n") + parsed.summary + QStringLiteral("\n\n") + guidance);
}

} // namespace AppDistributionService
