/*
 * Sorts server bases into those that may receive private data and those that may not. allowedOf()
 * puts each base through allows() and logs a refusal through a process-wide record, shared by all
 * instances, that keeps repeats out of the log.
 */
#include "services/foundation/PrivateDataDestination.h"

#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"

#include <QMutex>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace {

bool privateDataIsWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The refusals logged so far: component, kind of data and base.
bool privateDataFirstRefusal(const QString& component, const QString& what, const QString& base)
{
    static QMutex mutex;
    static QSet<QString> logged;
    // The zero characters keep the three parts apart: without them "ab" with "c" and "a" with "bc"
    // would give the same key, and the second refusal would go unlogged.
    const QString key = component + QChar(0) + what + QChar(0) + base;
    // Held over both the lookup and the insertion, so that of two threads with the same refusal
    // just one gets true.
    const QMutexLocker lock(&mutex);
    if (logged.contains(key))
        return false;
    logged.insert(key);
    return true;
}

} // namespace

PrivateDataDestination::PrivateDataDestination(QStringList userChosenBases)
    : m_userChosenBases(std::move(userChosenBases))
{
}

bool PrivateDataDestination::isLoopback(const QUrl& url)
{
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    // All four parts are checked, not just the beginning: "127.0.0.1.example.com" starts like a
    // loopback address but splits into six parts and is an ordinary name that can lead anywhere.
    const QStringList octets = host.split(u'.');
    if (octets.size() != 4 || octets.first() != QLatin1String("127"))
        return false;
    return std::all_of(octets.begin(), octets.end(), [](const QString& octet) {
        bool ok = false;
        const int value = octet.toInt(&ok);
        return ok && value >= 0 && value <= 255;
    });
}

bool PrivateDataDestination::allows(const QString& base) const
{
    const QUrl url(base, QUrl::StrictMode);
    // Comes before the list of chosen bases, so a chosen base that is not a valid http or https
    // address with a host is still refused.
    if (!privateDataIsWebUrl(url))
        return false;
    return url.scheme().toLower() == QLatin1String("https") || isLoopback(url) || m_userChosenBases.contains(base);
}

QStringList PrivateDataDestination::allowedOf(const QStringList& bases, const QString& component,
                                              const QString& what) const
{
    QStringList allowed;
    for (const QString& base : bases) {
        if (allows(base)) {
            allowed.append(base);
            continue;
        }
        // What forms no web address gets no request anyway; only a real refusal is news.
        if (privateDataIsWebUrl(QUrl(base, QUrl::StrictMode)) && privateDataFirstRefusal(component, what, base)) {
            StudioLog::warn(QStringLiteral("[%1] Not sending %2 to %3: plain HTTP to a server you did not choose. "
                                           "Choose it in Settings or use https.")
                                .arg(component, what, SecretRedactor::redact(base)));
        }
    }
    return allowed;
}
