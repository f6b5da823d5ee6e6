#include "services/account/AutoUpdateService.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/NotificationHub.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/account/AppBuildInfo.h"
#include "services/account/DuziveServerStore.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/foundation/StudioLog.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Auto-update");
// The decoder's own descriptions, as the user would read them from any other program.
const QString kMissingText = QStringLiteral("The data couldn\u2019t be read because it is missing.");
const QString kFormatText = QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.");

struct Decoder {
    const QJsonObject& object;
    QString error;

    // The member's value when present and not null; records "missing" otherwise.
    std::optional<QJsonValue> required(const QString& key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) {
            fail(kMissingText);
            return std::nullopt;
        }
        return value;
    }
    QString text(const QString& key)
    {
        const auto value = required(key);
        if (value && !value->isString())
            fail(kFormatText);
        return value ? value->toString() : QString();
    }
    void fail(const QString& text)
    {
        if (error.isEmpty())
            error = text;
    }
};

} // namespace

AutoUpdateService& AutoUpdateService::shared()
{
    static AutoUpdateService* instance = new AutoUpdateService();
    return *instance;
}

AutoUpdateService::AutoUpdateService(QObject* parent)
    : AutoUpdateService(DuziveServerStore::shared(), AppBuildInfo::marketingVersion(), AppBuildInfo::buildNumber(),
                        parent)
{
}

AutoUpdateService::AutoUpdateService(DuziveServerStore& servers, QString localVersion, QString localBuild,
                                     QObject* parent)
    : QObject(parent)
    , m_servers(servers)
    , m_localVersion(std::move(localVersion))
    , m_localBuild(wholeNumber(localBuild).value_or(0))
{
    if (m_localVersion.isEmpty())
        m_localVersion = QStringLiteral("0");
    m_installer = [this](PlatformEntry entry) { return downloadAndInstall(std::move(entry)); };
}

std::optional<qint64> AutoUpdateService::wholeNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = (text.startsWith(u'+') ? text.mid(1) : text).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

int AutoUpdateService::compareSemver(const QString& a, const QString& b)
{
    const auto numbers = [](const QString& version) {
        QList<qint64> result;
        for (const QString& piece : version.split(u'.', Qt::SkipEmptyParts)) {
            if (const auto number = wholeNumber(piece))
                result.append(*number);
        }
        return result;
    };
    const QList<qint64> left = numbers(a);
    const QList<qint64> right = numbers(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left[i] : 0;
        const qint64 y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

tl::expected<AutoUpdateService::Manifest, QString> AutoUpdateService::decodeManifest(const QByteArray& body)
{
    const auto failed = [](const QString& text) { return tl::expected<Manifest, QString>(tl::unexpect, text); };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return failed(kFormatText);
    const QJsonObject root = document.object();
    Decoder top{root, {}};
    const auto mac = top.required(QStringLiteral("mac"));
    if (!mac)
        return failed(top.error);
    if (!mac->isObject())
        return failed(kFormatText);

    const QJsonObject object = mac->toObject();
    Decoder decoder{object, {}};
    PlatformEntry entry;
    entry.version = decoder.text(QStringLiteral("version"));
    if (const auto build = decoder.required(QStringLiteral("build_number"))) {
        const double number = build->toDouble();
        if (!build->isDouble() || std::floor(number) != number || std::abs(number) > 9.2e18)
            decoder.fail(kFormatText);
        else
            entry.buildNumber = qint64(number);
    }
    entry.downloadUrl = decoder.text(QStringLiteral("download_url"));
    entry.checksumSha256 = decoder.text(QStringLiteral("checksum_sha256"));
    if (const auto force = decoder.required(QStringLiteral("force_update"))) {
        if (!force->isBool())
            decoder.fail(kFormatText);
        entry.forceUpdate = force->toBool();
    }
    const QJsonValue notes = object.value(QStringLiteral("release_notes"));
    if (notes.isString())
        entry.releaseNotes = notes.toString();
    else if (!notes.isUndefined() && !notes.isNull())
        decoder.fail(kFormatText);
    if (!decoder.error.isEmpty())
        return failed(decoder.error);
    return Manifest{entry};
}

QString AutoUpdateService::apiBase() const
{
    const QString base = Text::trimmed(m_servers.activeServer().baseURL);
    return base.isEmpty() ? DuziveServerBases::cloudBase() : base;
}

AutoUpdateService::Fetched AutoUpdateService::fetchManifest(const QStringList& addresses)
{
    Fetched fetched;
    fetched.error = manifestUnavailableText;
    for (const QString& address : addresses) {
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            continue;
        HttpClient::Request request;
        request.url = url.toString(QUrl::FullyEncoded);
        request.timeout = std::chrono::seconds(30);
        request.connectTimeout = std::chrono::seconds(12);
        request.cancel = &WorkPool::shutdownToken();
        const HttpClient::Response response = HttpClient::send(request);
        if (response.error != HttpClient::TransportError::None) {
            fetched.error = HttpClient::describe(response.error);
            continue;
        }
        if (!response.ok())
            continue;
        tl::expected<Manifest, QString> manifest = decodeManifest(response.body);
        if (manifest) {
            fetched.manifest = std::move(*manifest);
            return fetched;
        }
        fetched.error = manifest.error();
    }
    return fetched;
}

void AutoUpdateService::checkOnLaunch()
{
    if (m_didCheckOnLaunch)
        return;
    m_didCheckOnLaunch = true;
    if (qEnvironmentVariableIsSet("DUZIVE_E2E_PROMPT"))
        return;
    checkForUpdate(false);
    startPeriodicChecks();
}

void AutoUpdateService::startPeriodicChecks()
{
    const quint64 generation = ++m_periodicGeneration;
    m_periodic = Clock::shared().singleShot(kFirstRecheckDelay, this, [this, generation] {
        if (generation == m_periodicGeneration)
            periodicCheck();
    });
}

void AutoUpdateService::stopPeriodicChecks()
{
    ++m_periodicGeneration;
    m_periodic.reset();
}

QCoro::Task<> AutoUpdateService::periodicCheck()
{
    const quint64 generation = m_periodicGeneration;
    co_await checkForUpdate(false);
    if (generation != m_periodicGeneration)
        co_return;
    m_periodic = Clock::shared().singleShot(m_checkInterval, this, [this, generation] {
        if (generation == m_periodicGeneration)
            periodicCheck();
    });
}

QCoro::Task<> AutoUpdateService::checkForUpdate(bool installIfNewer)
{
    const QDateTime now = Clock::shared().now();
    if (m_lastCheckStartedAt) {
        const qint64 elapsed = m_lastCheckStartedAt->msecsTo(now);
        if (elapsed >= 0 && elapsed < qint64(std::chrono::milliseconds(kCheckWindow).count()))
            co_return;
    }
    m_lastCheckStartedAt = now;
    StudioLog::info(QStringLiteral("[AutoUpdate] Checking for updates\u2026"));

    const QString base = apiBase();
    const QStringList addresses{base + QStringLiteral("/api/updates.json"), base + QStringLiteral("/admin/updates.json")};
    // Named, not a temporary inside the co_await: g++ 12 destroys a capturing temporary
    // lambda there twice.
    auto fetch = [addresses] { return fetchManifest(addresses); };
    const Fetched fetched = co_await runBlocking(this, std::move(fetch));
    const auto fail = [this](const QString& description) {
        log(kTitle, QStringLiteral("\u274C Check failed"), description, false);
        setLastCheckMessage(description);
    };
    if (!fetched.manifest) {
        fail(fetched.error);
        co_return;
    }

    const PlatformEntry remote = fetched.manifest->mac;
    const QString summary = QStringLiteral("Local %1 (%2) \u00B7 remote %3 (%4)")
                                .arg(m_localVersion, QString::number(m_localBuild), remote.version,
                                     QString::number(remote.buildNumber));
    setLastCheckMessage(summary);

    const int remoteVsLocal = compareSemver(remote.version, m_localVersion);
    if (remoteVsLocal == 1 || (remoteVsLocal == 0 && remote.buildNumber > m_localBuild)) {
        setUpdateAvailable(true);
        const QString notes = Text::trimmed(remote.releaseNotes.value_or(QString()));
        QString body = remote.version + QStringLiteral(" build ") + QString::number(remote.buildNumber);
        if (!notes.isEmpty())
            body += u'\n' + notes;
        log(kTitle, QStringLiteral("\u2B06\uFE0F Update available"), body);
        if (installIfNewer && m_installer) {
            const QPointer<AutoUpdateService> self(this);
            const std::optional<QString> error = co_await m_installer(remote);
            if (self && error)
                fail(*error);
        }
        co_return;
    }
    setUpdateAvailable(false);
    if (remoteVsLocal == -1 || (remoteVsLocal == 0 && m_localBuild > remote.buildNumber))
        log(kTitle, QStringLiteral("\u2705 Local build ahead of server"), summary, true);
    else
        log(kTitle, QStringLiteral("\u2705 Up to date"), summary, true);
}

void AutoUpdateService::log(const QString& title, const QString& detail, const QString& body, std::optional<bool> succeeded)
{
    const QString key = title + u'|' + detail + u'|' + body;
    if (key == m_lastBroadcastLogKey)
        return;
    m_lastBroadcastLogKey = key;
    QVariantMap userInfo{{QStringLiteral("title"), title}, {QStringLiteral("detail"), detail}, {QStringLiteral("body"), body}};
    if (succeeded)
        userInfo.insert(QLatin1String(DistributionNotifications::logSucceeded), *succeeded);
    NotificationHub::shared().post(logNotification, userInfo);
    StudioLog::info(QStringLiteral("[AutoUpdate] ") + detail + u' ' + body);
}

void AutoUpdateService::setUpdateAvailable(bool available)
{
    if (m_updateAvailable == available)
        return;
    m_updateAvailable = available;
    Q_EMIT updateAvailableChanged(available);
}

void AutoUpdateService::setLastCheckMessage(const QString& message)
{
    if (m_lastCheckMessage == message)
        return;
    m_lastCheckMessage = message;
    Q_EMIT lastCheckMessageChanged(message);
}
