// The installer half of AutoUpdateService: download, verification, install script and
// the quit that follows a clean install.

#include "services/app/AutoUpdateService.h"

#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/HookSlot.h"
#include "platform/HttpClient.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/tools/ShellRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#ifndef DUZIVE_SOURCE_TREE
#define DUZIVE_SOURCE_TREE ""
#endif

namespace {

const QString kInstallerLogTitle = QStringLiteral("Auto-update");
const QString kInstallerAppName = QStringLiteral("DUZIVE");

HookSlot<std::function<void()>>& installerQuitSlot()
{
    static HookSlot<std::function<void()>> slot;
    return slot;
}

// What the pool hands back after fetching and placing the image.
struct InstallerImage {
    std::optional<QString> error;
    QString digest; // lower-case hex of the image's SHA-256
};

// Downloads the image, checks it against the manifest's checksum and only then writes
// it to `imagePath` (atomically, replacing an older one). The body is held in memory:
// the checksum reads the whole image anyway, and the download's time limit bounds it.
InstallerImage installerFetchImage(const QUrl& url, const QString& imagePath, const QString& expected,
                                   const AutoUpdateService::InstallSettings& settings)
{
    HttpClient::Request request;
    request.url = url.toString(QUrl::FullyEncoded);
    request.timeout = settings.downloadTimeout;
    request.connectTimeout = settings.connectTimeout;
    request.cancel = &WorkPool::shutdownToken();
    const HttpClient::Response response = HttpClient::send(request);
    if (response.error != HttpClient::TransportError::None)
        return {HttpClient::describe(response.error), {}};
    if (!response.ok())
        return {AutoUpdateService::downloadFailedText, {}};

    QDir().mkpath(QFileInfo(imagePath).absolutePath());
    const QString digest = QString::fromLatin1(Crypto::sha256(response.body).toHex());
    if (digest != expected.toLower()) {
        // Whatever image lay there is no longer the one on offer.
        QFile::remove(imagePath);
        return {AutoUpdateService::checksumMismatchText(expected), {}};
    }
    QSaveFile file(imagePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size() || !file.commit())
        return {file.errorString(), {}};
    return {std::nullopt, digest};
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

QString AutoUpdateService::defaultWorkFolder()
{
    return PathText::join(QDir::tempPath(), QStringLiteral("duzive-update"));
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

void AutoUpdateService::setQuitAfterInstall(std::function<void()> quit)
{
    installerQuitSlot().set(std::move(quit));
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
    const QString imagePath = PathText::join(settings.workFolder, imageFileName);
    const QString expected = entry.checksumSha256;
    auto fetch = [url, imagePath, expected, settings] { return installerFetchImage(url, imagePath, expected, settings); };
    const InstallerImage image = co_await runBlocking(this, std::move(fetch));
    if (image.error)
        co_return image.error;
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
        if (const auto quit = installerQuitSlot().get())
            quit();
    });
    co_return std::nullopt;
}
