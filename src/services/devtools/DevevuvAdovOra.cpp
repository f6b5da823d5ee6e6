#include "services/devtools/DevevuvAdovOra.h"

#include "platform/HttpClient.h"
#include "services/devtools/SiteOperationsSettings.h"

#include <QStringList>
#include <chrono>

namespace DevevuvAdovOra {

namespace {

constexpr std::chrono::seconds kHeaderRequestTimeLimit{20};
constexpr std::chrono::seconds kConnectTimeLimit{12};

struct PathCheck {
    QString line;
    bool failed = false;
    int status = 0;
};

PathCheck checkPath(const QString& host, const QString& path, const QString& domain, const CancelToken* cancel)
{
    HttpClient::Request request;
    request.method = QStringLiteral("HEAD");
    request.url = SiteOperationsSettings::siteAddress(host) + path;
    request.timeout = kHeaderRequestTimeLimit;
    request.connectTimeout = kConnectTimeLimit;
    request.cancel = cancel;
    const HttpClient::Response response = HttpClient::send(request);
    if (response.error != HttpClient::TransportError::None)
        return {QStringLiteral("⚠️ ") + path + QStringLiteral(" — no answer: ") + response.errorText, false, 0};

    const QString location = QString::fromUtf8(response.header("Location"));
    if (response.status >= 300 && response.status < 400 && location.contains(domain, Qt::CaseInsensitive))
        return {QStringLiteral("❌ FAIL ") + path + QStringLiteral(" — HTTP ") + QString::number(response.status)
                    + QStringLiteral(" redirect to ") + domain + QStringLiteral(" (Location: ") + location
                    + QLatin1Char(')'),
                true, response.status};
    QString line = QStringLiteral("ℹ️ ") + path + QStringLiteral(" — HTTP ") + QString::number(response.status);
    if (!location.isEmpty())
        line += QStringLiteral(" (Location: ") + location + QLatin1Char(')');
    return {line, false, response.status};
}

QString verifyNoRedirect(const QString& host, const CancelToken* cancel)
{
    const QString domain = SiteOperationsSettings::publicDomain.value().trimmed();
    if (domain.isEmpty())
        return QStringLiteral("⚠️ Not checked: the public domain is not set (setting \"")
            + SiteOperationsSettings::publicDomain.key() + QStringLiteral("\").");
    if (!SiteOperationsSettings::isPlainHost(host))
        return QStringLiteral("⚠️ Not checked: \"") + host + QStringLiteral("\" is not a host name or address.");

    QStringList lines{QStringLiteral("🔎 verify_no_redirect on ") + SiteOperationsSettings::siteAddress(host)};
    const PathCheck root = checkPath(host, QStringLiteral("/"), domain, cancel);
    const PathCheck admin = checkPath(host, QStringLiteral("/admin"), domain, cancel);
    lines << root.line << admin.line;
    if (root.failed || admin.failed)
        return lines.join(QLatin1Char('\n'));
    if (root.status == 200)
        lines << QStringLiteral("✅ PASS / answers 200 and neither path leaves for the public domain");
    else
        lines << QStringLiteral("⚠️ / did not answer 200");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString run(const QString& action, const QString& host, const QVariantMap& extra, const CancelToken* cancel)
{
    Q_UNUSED(extra)
    if (action == QLatin1String("verify_no_redirect"))
        return verifyNoRedirect(host.trimmed(), cancel);
    return QStringLiteral("Error: site action \"") + action + QStringLiteral("\" is not available in this build yet.");
}

} // namespace DevevuvAdovOra
