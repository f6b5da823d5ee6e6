// The installer half of AutoUpdateService: download, verification, install script and
// the quit that follows a clean install.

#include "services/account/AutoUpdateService.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/HttpClient.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/RunBlocking.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/foundation/ApplicationShell.h"
#include "services/tools/ShellRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#ifndef DUZIVE_SOURCE_TREE
#define DUZIVE_SOURCE_TREE ""
#endif

namespace {

const QString kInstallerLogTitle = QStringLiteral("Auto-update");
const QString kInstallerAppName = QStringLiteral("DUZIVE");

const QString kInstallerFolderPrefix = QStringLiteral("duzive-update-");

// What the pool hands back after fetching and placing the image.
struct InstallerImage {
    std::optional<QString> error;
    QString digest;    // lower-case hex of the image's SHA-256
    QString imagePath; // in the download's own folder
};

// The folders of earlier downloads: a new download makes their images moot. Links are
// removed, never followed.
void installerRemoveEarlierFolders(const QString& workParent)
{
    const QFileInfoList entries = QDir(workParent).entryInfoList(
        {kInstallerFolderPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

// A new folder for this download only, made by mkdtemp with mode 0700 inside the
// user's own work parent (itself kept at 0700): nobody else can have made it first or
// placed anything in it.
std::optional<QString> installerMakeDownloadFolder(const QString& workParent, QString* error)
{
    QDir().mkpath(workParent);
    QFile::setPermissions(workParent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryDir folder(PathText::join(workParent, kInstallerFolderPrefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid()) {
        *error = folder.errorString();
        return std::nullopt;
    }
    folder.setAutoRemove(false);
    return folder.path();
}

// Downloads the image, checks it against the manifest's checksum and only then writes
// it into a folder made for this download (atomically). The body is held in memory:
// the checksum reads the whole image anyway, and the download's time limit bounds it.
InstallerImage installerFetchImage(const QUrl& url, const QString& workParent, const QString& expected,
                                   const AutoUpdateService::InstallSettings& settings)
{
    HttpClient::Request request;
    request.url = url.toString(QUrl::FullyEncoded);
    request.timeout = settings.downloadTimeout;
    request.connectTimeout = settings.connectTimeout;
    request.cancel = &WorkPool::shutdownToken();
    const HttpClient::Response response = HttpClient::send(request);
    if (response.error != HttpClient::TransportError::None)
        return {HttpClient::describe(response.error), {}, {}};
    if (!response.ok())
        return {AutoUpdateService::downloadFailedText, {}, {}};

    // Whatever image an earlier download left is no longer the one on offer.
    installerRemoveEarlierFolders(workParent);
    const QString digest = QString::fromLatin1(Crypto::sha256(response.body).toHex());
    if (digest != expected.toLower())
        return {AutoUpdateService::checksumMismatchText(expected), {}, {}};
    QString error;
    const std::optional<QString> folder = installerMakeDownloadFolder(workParent, &error);
    if (!folder)
        return {error, {}, {}};
    const QString imagePath = PathText::join(*folder, AutoUpdateService::imageFileName);
    if (const tl::expected<void, QString> written = AtomicFileWriter::write(imagePath, response.body); !written) {
        QDir(*folder).removeRecursively();
        return {written.error(), {}, {}};
    }
    return {std::nullopt, digest, imagePath};
}

// The runner's answer for a script that did not end cleanly: its exit marker, its time
// limit, a cancel or a start failure. Output that merely ends like a marker counts as a
// failure too, which errs on the side of not quitting.
bool installerScriptFailed(const QString& output)
{
    static const QRegularExpression exitMarker(QStringLiteral("\\n\\[exit -?[0-9]+\\]\\z"));
    return output.startsWith(QLatin1String("Error: ")) || exitMarker.match(output).hasMatch();
}

} // namespace

QString AutoUpdateService::checksumMismatchText(const QString& expected)
{
    return QStringLiteral("Checksum mismatch (expected ") + Text::prefix(expected, 12) + QStringLiteral("\u2026)");
}

QString AutoUpdateService::updateScriptPath()
{
    // Installed beside the program's data: <prefix>/share/duzive next to <prefix>/bin.
    if (QCoreApplication::instance()) {
        const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                  + QStringLiteral("/../share/duzive/update_duzive.sh"));
        if (QFileInfo(installed).isFile())
            return installed;
    }
    return PathText::join(QStringLiteral(DUZIVE_SOURCE_TREE), QStringLiteral("resources/update_duzive.sh"));
}

QString AutoUpdateService::defaultWorkParent()
{
    return PathText::join(PlatformPaths::cache(), QStringLiteral("updates"));
}

bool AutoUpdateService::isTrustedUpdateAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    // 127.0.0.0/8, written as four decimal numbers.
    static const QRegularExpression loopback(
        QStringLiteral("\\A127\\.(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])(\\.(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])){2}\\z"));
    return loopback.match(host).hasMatch();
}

QCoro::Task<std::optional<QString>> AutoUpdateService::downloadAndInstall(PlatformEntry entry)
{
    const QUrl url(entry.downloadUrl, QUrl::StrictMode);
    if (entry.downloadUrl.isEmpty() || !url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        co_return invalidDownloadUrlText;
    // The image is run as the user's own software: it must come, like the manifest that
    // names it, over HTTPS or from this machine, and it must carry a checksum.
    if (!isTrustedUpdateAddress(url) || !isTrustedUpdateAddress(QUrl(apiBase())))
        co_return insecureAddressText;
    if (entry.checksumSha256.isEmpty())
        co_return missingChecksumText;

    log(kInstallerLogTitle, QStringLiteral("\u2B07\uFE0F Downloading"), entry.downloadUrl);
    const InstallSettings settings = m_installSettings;
    const QString expected = entry.checksumSha256;
    auto fetch = [url, expected, settings] { return installerFetchImage(url, settings.workParent, expected, settings); };
    const InstallerImage image = co_await runBlocking(this, std::move(fetch));
    if (image.error)
        co_return image.error;
    const QString imagePath = image.imagePath;
    log(kInstallerLogTitle, QStringLiteral("\u2705 Checksum verified"), image.digest.left(16) + QStringLiteral("\u2026"));
    log(kInstallerLogTitle, QStringLiteral("\U0001F4E6 Installing"), imagePath);

    const QString script = settings.scriptPath;
    const QString command = QStringLiteral("chmod +x %1 && %1 %2 %3")
                                .arg(Shell::quote(script), Shell::quote(imagePath), Shell::quote(kInstallerAppName));
    const std::chrono::milliseconds limit = settings.scriptTimeLimit;
    auto install = [script, command, limit]() -> std::optional<QString> {
        if (!QFileInfo::exists(script))
            return std::nullopt;
        return ToolExecutor::runTerminal(command, std::nullopt, &WorkPool::shutdownToken(), limit);
    };
    const std::optional<QString> output = co_await runBlocking(this, std::move(install));
    if (!output)
        co_return missingScriptText;
    if (installerScriptFailed(*output)) {
        // The installed program may be half replaced or untouched; either way the user
        // keeps a running program and sees why.
        log(kInstallerLogTitle, QStringLiteral("\u274C Install script failed"), *output);
        setLastCheckMessage(scriptFailedText);
        co_return std::nullopt;
    }
    log(kInstallerLogTitle, QStringLiteral("\u2705 Install script finished"), *output);
    m_quitAfterInstall = Clock::shared().singleShot(settings.quitDelay, this, [] {
        if (const std::shared_ptr<ApplicationShell> shell = ApplicationShell::registered())
            shell->quitAfterUpdate();
    });
    co_return std::nullopt;
}
