/*
 * Archives a project, exports the archive with xcodebuild and judges the outcome from the text the
 * command printed. validate() and uploadTestFlight() share archiveAndExport(), which awaits the
 * archive step and then runs the blocking export through runBlocking(). An ExportRun carries the
 * paths and the output back; when its `stopped` is set there was no export, and the caller answers
 * with that result before it looks at anything else. Validation goes on to a probe of App Store
 * Connect, while the TestFlight path relies on the export itself to upload.
 */
#include "services/distribution/AppDistributionSteps.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/distribution/AppStoreConnectKeyPrompts.h"
#include "services/distribution/AppStoreConnectValidationProbe.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace AppDistributionService {

namespace {

// One export of the archive: where it goes and what xcodebuild said.
struct ExportRun {
    // Normalised, and also the working directory of the export command.
    QString folder;
    QString scheme;
    QString exportFolder;
    // Set even when no such file exists, so that the failure can name the path that was looked
    // for.
    QString optionsFile;
    bool hasOptions = false;
    // Empty when the export did not run. Holds xcodebuild's error stream as well, which the
    // command redirects.
    QString output;
    // The failure to answer when there is no export to judge: the archive's or the
    // missing export options.
    std::optional<ToolResult> stopped;
};

// Exports the archive the archive step just made into <folder>/build/<exportName>-<platform>,
// publishing (title, detail) first; without an export options file nothing runs.
// Blocking.
ExportRun exportArchive(const QString& projectPath, DistributionPlatform platform, const QString& exportName,
                        const QString& title, const QString& detail, const CancelToken& cancel)
{
    ExportRun run;
    run.folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    // Has to come out as it did in archiveWithTeam(), because the scheme is part of the archive's
    // file name: both use resolveScheme() with the same fallback, so archivePath() below finds
    // what was written there.
    run.scheme = resolveScheme(run.folder, fallbackScheme(platform));
    // Only this folder is ever emptied before an export.
    run.exportFolder = PathText::join(run.folder, QStringLiteral("build/") + exportName + QLatin1Char('-') + toRaw(platform));
    run.optionsFile = exportOptionsPlist(run.folder, platform);
    // Tested again because exportOptionsPlist() returns a path even when it found no file.
    run.hasOptions = QFileInfo(run.optionsFile).isFile();
    if (!run.hasOptions)
        return run;
    appendLive(title, detail, run.scheme);
    const QString archive = archivePath(run.folder, run.scheme, platform);
    run.output = ToolExecutor::runTerminal(exportCommand(archive, run.exportFolder, run.optionsFile), run.folder, &cancel);
    return run;
}

// Archives the project, then exports the archive (see exportArchive); `missingHint`
// follows the missing export options' path.
QCoro::Task<ExportRun> archiveAndExport(QString projectPath, DistributionPlatform platform, QString exportName,
                                        QString title, QString detail, QString missingHint)
{
    const ToolResult archived = co_await archive(projectPath, platform);
    if (!archived.ok) {
        // The other fields stay empty here; only `stopped` may be read.
        ExportRun refused;
        refused.stopped = archived;
        co_return refused;
    }
    // Captures copies, so the work does not depend on this coroutine's own strings while it runs.
    // The token it is given reaches runTerminal().
    auto exportRun = [projectPath, platform, exportName, title, detail](const CancelToken& cancel) {
        return exportArchive(projectPath, platform, exportName, title, detail, cancel);
    };
    ExportRun run = co_await runBlocking(QCoreApplication::instance(), std::move(exportRun), WorkPool::shutdownToken());
    // The message is built here because `missingHint` differs between validation and upload, while
    // exportArchive() only reports that the options are absent.
    if (!run.hasOptions)
        run.stopped = ToolResult::failure(QStringLiteral("❌ Missing ExportOptions plist at ") + run.optionsFile
                                          + QStringLiteral(".\n") + missingHint);
    co_return run;
}

} // namespace

// The platform's own file wins over the shared ExportOptions.plist. With neither present the
// platform's path is returned, so a result is no proof that the file exists. A folder with such a
// name does not count.
QString exportOptionsPlist(const QString& projectFolder, DistributionPlatform platform)
{
    const QString own = PathText::join(projectFolder, QStringLiteral("ExportOptions-") + toRaw(platform) + QStringLiteral(".plist"));
    const QString shared = PathText::join(projectFolder, QStringLiteral("ExportOptions.plist"));
    for (const QString& candidate : {own, shared})
        if (QFileInfo(candidate).isFile())
            return candidate;
    return own;
}

// The old export is deleted first, so the folder holds only what this run writes. If rm fails,
// `&&` skips xcodebuild and the success mark never appears. The paths are quoted, so one with
// spaces stays a single argument, above all for rm -rf.
QString exportCommand(const QString& archive, const QString& exportFolder, const QString& optionsFile)
{
    return QStringLiteral("rm -rf ") + Shell::quote(exportFolder) + QStringLiteral(" && xcodebuild -exportArchive   -archivePath ")
        + Shell::quote(archive) + QStringLiteral("   -exportPath ") + Shell::quote(exportFolder)
        + QStringLiteral("   -exportOptionsPlist ") + Shell::quote(optionsFile)
        + QStringLiteral("   -allowProvisioningUpdates 2>&1");
}

// The success mark decides at once, whatever else was printed. Without it the word "uploaded"
// counts only if the reply has neither an exit mark nor an error line: "Uploaded build 12" passes,
// and the same text followed by "[exit 70]" does not.
bool uploadSucceeded(const QString& output)
{
    if (output.contains(QLatin1String("EXPORT SUCCEEDED")))
        return true;
    // "0 uploaded" or "not uploaded" after a failed run is no upload.
    const QString lowered = output.toLower();
    return lowered.contains(QLatin1String("uploaded")) && !output.contains(QLatin1String("[exit "))
        && !lowered.contains(QLatin1String("error:"));
}

QCoro::Task<ToolResult> validate(QString projectPath, DistributionPlatform platform)
{
    // The name "validate" gives this export a folder of its own, so validating does not empty the
    // one uploadTestFlight() fills under "export".
    const ExportRun run = co_await archiveAndExport(
        projectPath, platform, QStringLiteral("validate"), QStringLiteral("Validate"),
        QStringLiteral("Validating export for App Store Connect…"),
        QStringLiteral("Add ExportOptions-") + toRaw(platform) + QStringLiteral(".plist (or ExportOptions.plist) before validation."));
    if (run.stopped)
        co_return *run.stopped;
    // Only the mark itself counts here; the looser reading in uploadSucceeded() is for uploads.
    if (!run.output.contains(QLatin1String("EXPORT SUCCEEDED"))) {
        appendLive(QStringLiteral("Validate"), QStringLiteral("❌ Validation failed"), Text::suffix(run.output, 500),
                   DistributionLiveFeed::Outcome::failed);
        co_return ToolResult::failure(QStringLiteral("❌ Validation failed\n\n") + Text::suffix(run.output, 2000)
                                      + QStringLiteral("\n\nCheck signing assets and ExportOptions plist values."));
    }

    // Asked only after the export has succeeded, so a project that fails to sign or export does
    // not prompt for a key. The answer may be none, and the probe is run all the same.
    const std::optional<AppStoreConnectAPIKey> key = co_await maybePromptForAppStoreConnectAPIKey();
    auto check = [exportFolder = run.exportFolder, platform, key](const CancelToken& cancel) {
        return runAppStoreConnectValidationProbe(exportFolder, platform, key, &cancel);
    };
    const ValidationProbeResult probe
        = co_await runBlocking(QCoreApplication::instance(), std::move(check), WorkPool::shutdownToken());
    // A probe that was not attempted does not fail the validation: the export alone then decides,
    // and the probe's message is added to the report.
    if (probe.attempted && !probe.passed) {
        appendLive(QStringLiteral("Validate"), QStringLiteral("❌ API key validation failed"), probe.message,
                   DistributionLiveFeed::Outcome::failed);
        co_return ToolResult::failure(QStringLiteral("❌ Validation failed after export.\n\n") + probe.message);
    }
    appendLive(QStringLiteral("Validate"), QStringLiteral("✅ Validation succeeded"),
               run.exportFolder + (probe.message.isEmpty() ? QString() : QLatin1Char('\n') + probe.message),
               DistributionLiveFeed::Outcome::succeeded);
    co_return ToolResult::success(QStringLiteral("✅ Validation export passed for ") + run.scheme
                                  + QStringLiteral(".\n\nExport: ") + run.exportFolder + QStringLiteral("\n\n")
                                  + probe.message + QStringLiteral("\n\n") + Text::suffix(run.output, 1200));
}

QCoro::Task<ToolResult> uploadTestFlight(QString projectPath, DistributionPlatform platform)
{
    // Only a chance to store a key before the long run; the export options do the upload.
    [[maybe_unused]] const std::optional<AppStoreConnectAPIKey> offered = co_await maybePromptForAppStoreConnectAPIKey();
    // The hint names the iOS file whatever the platform.
    const ExportRun run = co_await archiveAndExport(
        projectPath, platform, QStringLiteral("export"), QStringLiteral("TestFlight"),
        QStringLiteral("Exporting + uploading to App Store Connect…"),
        QStringLiteral("Add ExportOptions-iOS.plist (method: app-store-connect)."));
    if (run.stopped)
        co_return *run.stopped;
    // Judged from the output alone; the texts below therefore send the user to App Store Connect
    // to see the build.
    if (uploadSucceeded(run.output)) {
        appendLive(QStringLiteral("TestFlight"), QStringLiteral("✅ Upload pipeline finished"),
                   QStringLiteral("Check App Store Connect → TestFlight in 5–15 min"), DistributionLiveFeed::Outcome::succeeded);
        co_return ToolResult::success(QStringLiteral("✅ TestFlight upload complete for ") + run.scheme
                                      + QStringLiteral(".\n\nCheck App Store Connect → TestFlight in ~5–15 minutes.\n\n")
                                      + Text::suffix(run.output, 1500));
    }
    appendLive(QStringLiteral("TestFlight"), QStringLiteral("❌ Export/upload failed"), Text::suffix(run.output, 400),
               DistributionLiveFeed::Outcome::failed);
    // Loaded anew only to choose the closing hint, so a key stored at the prompt above is counted.
    // Just its presence is kept, not the key.
    const bool hasKey = (co_await loadAppStoreConnectAPIKey()).has_value();
    co_return ToolResult::failure(
        QStringLiteral("❌ TestFlight export failed\n\n") + Text::suffix(run.output, 2000)
        + QStringLiteral("\n\nVerify: valid provisioning profile, App Store Connect API access, non-expired certificates.\n")
        + (hasKey ? QStringLiteral("Stored API key detected in Keychain — verify key ID / issuer / .p8 path are still valid.")
                  : QStringLiteral("No App Store Connect API key saved in Keychain yet — run Validate once to add one.")));
}

} // namespace AppDistributionService
