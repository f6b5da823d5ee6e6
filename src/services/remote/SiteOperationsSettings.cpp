#include "services/remote/SiteOperationsSettings.h"

#include <QRegularExpression>

namespace SiteOperationsSettings {

QString siteAddress(const QString& host)
{
    const qint64 port = sitePort.value();
    QString address = QStringLiteral("http://") + host;
    if (port != 80)
        address += QLatin1Char(':') + QString::number(port);
    return address;
}

bool isPlainHost(const QString& host)
{
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252})\\z"));
    return plain.match(host).hasMatch();
}

} // namespace SiteOperationsSettings
