/*
 * Builds the Mac and Windows installers by running shell scripts in their checkouts, announces a
 * finished build and uploads an installer to the deploy server. Build success is read from the
 * text the scripts print. artifactName() links the stages: the Mac build copies the file of that
 * name into the distribution folder, and uploadToServer() looks there first. The stages do not
 * call each other, so the caller puts them in order and checks each outcome.
 */
#include "services/gates/DeploymentPipeline.h"

#include "platform/NotificationHub.h"
#include "platform/PathText.h"
#include "platform/SecretStore.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/devtools/RunnerOutput.h"
#include "services/devtools/SSHRunner.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/foundation/PermissionWatcher.h"
#include "services/foundation/ReleaseCheckouts.h"
#include "services/foundation/SecretRedactor.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>

namespace DeploymentPipeline {

namespace {

// These limits cut only the text that is returned; the builds and the upload look for success in
// the output before it is cut.
constexpr qsizetype kMacOutputShown = 1200;
constexpr qsizetype kWindowsOutputShown = 1000;
constexpr qsizetype kUploadOutputShown = 400;

QString releasesFolder(const QString& checkout)
{
    return PathText::join(checkout, QStringLiteral("releases"));
}

// Puts a copy of `source` at `target` in one step: a stale file there is replaced whole
// or not at all, never left half written.
bool replaceAtomically(const QString& source, const QString& target)
{
    // The copy sits beside the target so that the rename stays within one file system. QFile::copy
    // refuses to overwrite, so the random suffix also keeps a leftover partial file from blocking
    // a later run.
    const QString partial = target + QStringLiteral(".partial-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::copy(source, partial))
        return false;
    // On POSIX systems std::rename replaces an existing target, which QFile::rename would refuse
    // to do. If it fails, the partial file is removed and the old target stays.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

void copyLatestMacArtifactToDistribution()
{
    const QString image = PathText::join(releasesFolder(ReleaseCheckouts::sourceCheckout()), artifactName(Platform::mac));
    if (QFileInfo::exists(image))
        replaceAtomically(image, PathText::join(distributionRoot(), artifactName(Platform::mac)));
}

} // namespace

QString artifactName(Platform platform)
{
    return platform == Platform::mac ? QStringLiteral("DUZIVE.dmg") : QStringLiteral("DUZIVE-Windows-Setup.exe");
}

QString platformName(Platform platform)
{
    return platform == Platform::mac ? QStringLiteral("mac") : QStringLiteral("windows");
}

QString readyMessage(Platform platform)
{
    return platform == Platform::mac ? QStringLiteral("**Deployment Ready: Mac Build Verified.**")
                                     : QStringLiteral("**Deployment Ready: Windows Build Verified.**");
}

QString smokeScriptPath()
{
    return PathText::join(ReleaseCheckouts::sourceCheckout(), QStringLiteral("scripts/smoke_orchestration_intelligence.py"));
}

// A failure outweighs any pass: "PASS: a" followed by "FAIL: b" gives false. Output without any
// marker is false too, so a script that dies before printing one does not count as passed.
bool smokeVerdict(const QString& output)
{
    if (output.contains(QLatin1String("FAIL:")))
        return false;
    return output.contains(QLatin1String("All orchestration")) || output.contains(QLatin1String("PASS:"));
}

// A missing script counts as a failed run, so buildMac() stops with the same message in both
// cases.
bool runSmokeTests(const CancelToken* cancel)
{
    const QString script = smokeScriptPath();
    if (!QFileInfo::exists(script))
        return false;
    return smokeVerdict(ToolExecutor::runTerminal(QStringLiteral("python3 ") + Shell::quote(script),
                                                  ReleaseCheckouts::sourceCheckout(), cancel, kScriptTimeLimit));
}

QString distributionRoot()
{
    const QString folder = PathText::join(ReleaseCheckouts::sourceCheckout(), QStringLiteral("Distribution"));
    QDir().mkpath(folder);
    return folder;
}

BuildOutcome buildMac(const CancelToken* cancel)
{
    if (!runSmokeTests(cancel))
        return {QStringLiteral("❌ Smoke tests failed before Mac build."), false};
    // A pipeline normally reports the status of its last command, here tail, so success is taken
    // from a marker in the text. That marker has to be within the last 25 lines the script prints.
    const QString output = ToolExecutor::runTerminal(QStringLiteral("bash make_dmg.sh 2>&1 | tail -25"),
                                                     ReleaseCheckouts::sourceCheckout(), cancel, kScriptTimeLimit);
    const bool succeeded =
        output.contains(QLatin1String("Deployment Ready: Mac Build Verified")) || output.contains(QLatin1String("DMG ready"));
    if (succeeded)
        copyLatestMacArtifactToDistribution();
    return {Text::suffix(output, kMacOutputShown), succeeded};
}

// Unlike the Mac build, this runs no smoke tests and copies nothing into the distribution folder.
BuildOutcome buildWindows(const CancelToken* cancel)
{
    const QString checkout = ReleaseCheckouts::windowsCheckout();
    const QString script = PathText::join(checkout, QStringLiteral("build_setup.sh"));
    if (!QFileInfo::exists(script))
        return {QStringLiteral("❌ Missing ") + script, false};
    const QString output =
        ToolExecutor::runTerminal(QStringLiteral("bash build_setup.sh 2>&1 | tail -20"), checkout, cancel, kScriptTimeLimit);
    return {Text::suffix(output, kWindowsOutputShown), output.contains(QLatin1String("Deployment Ready: Windows Build Verified"))};
}

// Posts without checking anything, so it belongs after a build that succeeded.
void notifyDeploymentReady(Platform platform)
{
    NotificationHub::shared().post(QString::fromLatin1(PermissionWatcher::kDeploymentReady),
                                   {{QStringLiteral("platform"), platformName(platform)},
                                    {QStringLiteral("message"), readyMessage(platform)}});
    NotificationHub::shared().post(QString::fromLatin1(DistributionNotifications::duziveDistributionLog),
                                   {{QStringLiteral("title"), QStringLiteral("Deployment")},
                                    {QStringLiteral("detail"), readyMessage(platform)},
                                    {QStringLiteral("body"), QString()}});
}

QString deployPasswordService()
{
    return QStringLiteral("DUZIVE Deploy");
}

// User and host together form the key, for example deploy@host1. After a change to either, a
// password stored under the old pair is no longer found.
QString deployPasswordAccount(const QString& user, const QString& host)
{
    return user + QLatin1Char('@') + host;
}

QString uploadToServer(Platform platform, const CancelToken* cancel)
{
    const QString host = ReleaseCheckouts::deployHost();
    const QString user = ReleaseCheckouts::deployUser();
    const QString remoteFolder = ReleaseCheckouts::remoteFolder();
    const QString artifact = artifactName(platform);
    const QString webReleases = releasesFolder(ReleaseCheckouts::webCheckout());
    QDir().mkpath(webReleases);

    QString found;
    // The order matters: the first folder holding the file wins, whatever the age of the copies in
    // the others.
    for (const QString& folder :
         {distributionRoot(), releasesFolder(ReleaseCheckouts::sourceCheckout()), webReleases}) {
        const QString candidate = PathText::join(folder, artifact);
        if (QFileInfo(candidate).isFile()) {
            found = candidate;
            break;
        }
    }
    if (found.isEmpty())
        return QStringLiteral("❌ No ") + artifact + QStringLiteral(" to upload.");

    // The web checkout publishes what its releases folder holds: an older installer there
    // gives way to the one just built.
    const QString published = PathText::join(webReleases, artifact);
    // When the installer was found in the web checkout itself, or through a link to it, both
    // canonical paths agree and the copy is skipped. If nothing is published yet, the second path
    // is empty, so they differ and the copy is made.
    if (QFileInfo(found).canonicalFilePath() != QFileInfo(published).canonicalFilePath())
        replaceAtomically(found, published);

    const QString password =
        SecretStore::shared().read(deployPasswordService(), deployPasswordAccount(user, host)).value().value_or(QString());
    const QString remotePath = remoteFolder + QLatin1Char('/') + artifact;
    QString output = ToolExecutor::scpUpload(found, host, user, remotePath, QString(), cancel, password);
    // Replacing an empty string would insert the marker between all characters, hence the check.
    // This runs before the text is cut, because a cut could leave a piece of the password that no
    // longer matches.
    if (!password.isEmpty())
        output.replace(password, QStringLiteral("[SECRET_REDACTED]"));
    const QString shown = SecretRedactor::redact(output);
    // With 1000 characters of failed output starting "Error: ", the message shows the first line,
    // an ellipsis and the last 400 characters. With 300, the tail is already the whole output and
    // the first line is not repeated.
    const QString tail = Text::suffix(shown, kUploadOutputShown);
    if (!RunnerOutput::succeeded(output)) {
        // The runner's own verdict (a refused host key, a bad host name) heads the output:
        // it stays in view however long the output is.
        const QString verdict = shown.startsWith(QLatin1String("Error: ")) && tail != shown
            ? shown.section(QLatin1Char('\n'), 0, 0) + QStringLiteral("\n…\n")
            : QString();
        return QStringLiteral("❌ Upload failed: ") + artifact + QStringLiteral(" → ") + remoteFolder + QLatin1Char('\n')
            + verdict + tail;
    }
    return QStringLiteral("Uploaded ") + artifact + QStringLiteral(" → ") + remoteFolder + QLatin1Char('\n') + tail;
}

} // namespace DeploymentPipeline
