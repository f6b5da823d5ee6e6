/*
 * Turns a platform into the texts the Xcode tools expect, settles which Team ID signs a build, and
 * starts an archive. archive() first awaits promptForTeam(), which stores an accepted team before
 * returning it, and only then hands path, platform and team to archiveWithTeam() on a worker. Both
 * the wait for the dialog and the build go through runBlocking(), so the coroutines suspend
 * instead of holding up the main thread.
 */
#include "services/distribution/AppDistributionService.h"

#include "platform/Dialogs.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/distribution/AppDistributionSettings.h"
#include "services/distribution/AppDistributionSteps.h"

#include <QCoreApplication>

namespace AppDistributionService {

QString toRaw(DistributionPlatform platform)
{
    switch (platform) {
    case DistributionPlatform::iOS:
        return QStringLiteral("iOS");
    case DistributionPlatform::macOS:
        return QStringLiteral("macOS");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return QStringLiteral("iOS");
}

std::optional<DistributionPlatform> fromRaw(const QString& raw)
{
    // Searching through toRaw() keeps both directions in step. The match is exact: "macOS" is
    // found, "macos" gives none.
    for (const DistributionPlatform platform : {DistributionPlatform::iOS, DistributionPlatform::macOS})
        if (toRaw(platform) == raw)
            return platform;
    return std::nullopt;
}

QString archiveDestination(DistributionPlatform platform)
{
    return QStringLiteral("generic/platform=") + toRaw(platform);
}

QString fallbackScheme(DistributionPlatform platform)
{
    if (platform == DistributionPlatform::macOS)
        return QStringLiteral("VirovedAruzaz");
    return AppDistributionSettings::iosFallbackScheme.value();
}

QString developmentTeam()
{
    const QString stored = Text::trimmed(AppDistributionSettings::developmentTeam.value());
    // A stored entry of blanks alone trims to empty, so it falls through to the environment, whose
    // value is returned untrimmed.
    if (!stored.isEmpty())
        return stored;
    return qEnvironmentVariable("DEVELOPMENT_TEAM");
}

QCoro::Task<std::optional<QString>> promptForTeam(std::optional<QString> current)
{
    const QString shown = current.value_or(developmentTeam());
    // A worker waits on the window-modal dialog; the main thread never waits on it.
    auto ask = [shown] {
        return Dialogs::textInput(
            QStringLiteral("Apple Developer Team"),
            QStringLiteral("Enter your 10-character Team ID for code signing and TestFlight upload.\n"
                           "Requires Apple Developer Program membership. Team ID stays local to DUZIVE.\n"
                           "App Store Connect API keys (optional) are stored in Keychain."),
            shown, QStringLiteral("Continue"));
    };
    const std::optional<QString> typed = co_await runBlocking(QCoreApplication::instance(), std::move(ask));
    if (!typed)
        co_return std::nullopt;
    const QString team = Text::trimmed(*typed);
    // The length is taken after trimming: " AB12CD34EF " passes with ten characters, "AB12CD34E"
    // does not. A refused entry leaves the stored team unchanged.
    if (Text::length(team) != 10)
        co_return std::nullopt;
    AppDistributionSettings::developmentTeam.set(team);
    co_return team;
}

QCoro::Task<ToolResult> archive(QString projectPath, DistributionPlatform platform)
{
    // Passing none makes the dialog open with the remembered team, which the user confirms for
    // each archive.
    const std::optional<QString> team = co_await promptForTeam(std::nullopt);
    if (!team)
        co_return ToolResult::failure(QStringLiteral("❌ Upload cancelled — Team ID required for signing."));
    // Shutdown stops a running xcodebuild instead of waiting out its ten minutes.
    auto run = [projectPath, platform, teamID = *team](const CancelToken& cancel) {
        return archiveWithTeam(projectPath, platform, teamID, cancel);
    };
    co_return co_await runBlocking(QCoreApplication::instance(), std::move(run), WorkPool::shutdownToken());
}

} // namespace AppDistributionService
