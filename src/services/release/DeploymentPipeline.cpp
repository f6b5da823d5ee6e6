#include "services/release/DeploymentPipeline.h"

#include "platform/NotificationHub.h"
#include "platform/PathText.h"
#include "platform/SecretStore.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/tools/RunnerOutput.h"
#include "services/remote/SSHRunner.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/foundation/PermissionWatcher.h"
#include "services/foundation/ReleaseCheckouts.h"
#include "services/foundation/SecretRedactor.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cstdio>

namespace DeploymentPipeline {

namespace {

constexpr qsizetype kMacOutputShown = 1200;
constexpr qsizetype kWindowsOutputShown = 1000;
constexpr qsizetype kUploadOutputShown = 400;
// How many parenthesised remarks are cut from the end of the packaging step's line.
constexpr int kRemarkCutsTried = 4;

QString releasesFolder(const QString& checkout)
{
    return PathText::join(checkout, QStringLiteral("releases"));
}

// Puts a copy of `source` at `target` in one step: a stale file there is replaced whole
// or not at all, never left half written.
bool replaceAtomically(const QString& source, const QString& target)
{
    const QString partial = target + QStringLiteral(".partial-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::copy(source, partial))
        return false;
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

// The newest installer of the platform in `folder`; empty for none.
QString newestInstaller(const QString& folder, Platform platform)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        if (isInstallerName(platform, file.fileName()))
            return file.absoluteFilePath();
    }
    return QString();
}

// The distribution folder takes `installer` under its own name and keeps no other
// installer of the platform, so that the upload finds the build just made.
void keepInDistribution(const QString& installer, Platform platform)
{
    const QString folder = distributionRoot();
    const QString name = QFileInfo(installer).fileName();
    if (!replaceAtomically(installer, PathText::join(folder, name)))
        return;
    for (const QFileInfo& other : QDir(folder).entryInfoList(QDir::Files)) {
        if (other.fileName() != name && isInstallerName(platform, other.fileName()))
            QFile::remove(other.absoluteFilePath());
    }
}

} // namespace

QString artifactName(Platform platform)
{
    return platform == Platform::mac ? QStringLiteral("DUZIVE.dmg") : QStringLiteral("DUZIVE-Windows-Setup.exe");
}

bool isInstallerName(Platform platform, const QString& fileName)
{
    if (fileName == artifactName(platform))
        return true;
    if (platform != Platform::mac)
        return false;
    // "DuziveInstaller-<version>-linux.tar.gz", as the installer_package target names it.
    static const QLatin1String head("DuziveInstaller-");
    static const QLatin1String tail("-linux.tar.gz");
    return fileName.size() >= head.size() + tail.size() && fileName.startsWith(head) && fileName.endsWith(tail);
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

bool smokeVerdict(const QString& output)
{
    if (output.contains(QLatin1String("FAIL:")))
        return false;
    return output.contains(QLatin1String("All orchestration")) || output.contains(QLatin1String("PASS:"));
}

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

QString reportedMacInstaller(const QString& output)
{
    static const QLatin1String mark("DMG ready: ");
    const QStringList lines = output.split(QLatin1Char('\n'));
    const auto line = std::find_if(lines.crbegin(), lines.crend(),
                                   [](const QString& text) { return text.startsWith(mark); });
    if (line == lines.crend())
        return QString();
    // The path may be followed by a remark in parentheses ("… (the installer archive …)"),
    // and a folder name may hold " (" itself: each cut is tried against the disk.
    QString path = Text::trimmed(line->mid(mark.size()));
    for (int cut = 0; cut <= kRemarkCutsTried && !path.isEmpty(); ++cut) {
        const QFileInfo file(QDir::isAbsolutePath(path) ? path
                                                         : PathText::join(ReleaseCheckouts::sourceCheckout(), path));
        if (file.isFile() && isInstallerName(Platform::mac, file.fileName()))
            return file.absoluteFilePath();
        const qsizetype remark = path.lastIndexOf(QLatin1String(" ("));
        if (remark < 0)
            break;
        path.truncate(remark);
    }
    return QString();
}

BuildOutcome buildMac(const CancelToken* cancel)
{
    if (!runSmokeTests(cancel))
        return {QStringLiteral("❌ Smoke tests failed before Mac build."), false};
    const QString output = ToolExecutor::runTerminal(QStringLiteral("bash make_dmg.sh 2>&1 | tail -25"),
                                                     ReleaseCheckouts::sourceCheckout(), cancel, kScriptTimeLimit);
    const bool succeeded =
        output.contains(QLatin1String("Deployment Ready: Mac Build Verified")) || output.contains(QLatin1String("DMG ready"));
    if (succeeded) {
        // The packaging step names what it built; an older script says only "DMG ready",
        // and its image lies in the releases folder.
        QString installer = reportedMacInstaller(output);
        if (installer.isEmpty())
            installer = newestInstaller(releasesFolder(ReleaseCheckouts::sourceCheckout()), Platform::mac);
        if (!installer.isEmpty())
            keepInDistribution(installer, Platform::mac);
    }
    return {Text::suffix(output, kMacOutputShown), succeeded};
}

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

QString deployPasswordAccount(const QString& user, const QString& host)
{
    return user + QLatin1Char('@') + host;
}

QString uploadToServer(Platform platform, const CancelToken* cancel)
{
    const QString host = ReleaseCheckouts::deployHost();
    const QString user = ReleaseCheckouts::deployUser();
    const QString remoteFolder = ReleaseCheckouts::remoteFolder();
    const QString webReleases = releasesFolder(ReleaseCheckouts::webCheckout());
    QDir().mkpath(webReleases);

    QString found;
    for (const QString& folder :
         {distributionRoot(), releasesFolder(ReleaseCheckouts::sourceCheckout()), webReleases}) {
        found = newestInstaller(folder, platform);
        if (!found.isEmpty())
            break;
    }
    if (found.isEmpty())
        return QStringLiteral("❌ No ") + artifactName(platform) + QStringLiteral(" to upload.");
    // The installer keeps its own name on the way: an archive is not renamed to an image.
    const QString artifact = QFileInfo(found).fileName();

    // The web checkout publishes what its releases folder holds: an older installer of
    // that name there gives way to the one just built.
    const QString published = PathText::join(webReleases, artifact);
    if (QFileInfo(found).canonicalFilePath() != QFileInfo(published).canonicalFilePath())
        replaceAtomically(found, published);

    const QString password =
        SecretStore::shared().read(deployPasswordService(), deployPasswordAccount(user, host)).value().value_or(QString());
    const QString remotePath = remoteFolder + QLatin1Char('/') + artifact;
    QString output = ToolExecutor::scpUpload(found, host, user, remotePath, QString(), cancel, password);
    if (!password.isEmpty())
        output.replace(password, QStringLiteral("[SECRET_REDACTED]"));
    const QString shown = SecretRedactor::redact(output);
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
