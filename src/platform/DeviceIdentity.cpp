#include "platform/DeviceIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSysInfo>
#include <QUuid>

namespace DeviceIdentity {

namespace {

// Fixed for the application: the same machine gives the same identifier in every run,
// while another application hashing the same machine-id gets an unrelated value.
constexpr char kApplicationKey[] = "DUZIVE desktop machine identifier v1";

} // namespace

QString machineIdFrom(const QString& machineIdFile, const QString& hostName)
{
    QFile file(machineIdFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QString id = QString::fromUtf8(file.read(256)).trimmed();
        if (!id.isEmpty())
            return id;
    }
    return hostName;
}

QString machineIdFor(const QString& source)
{
    QByteArray digest = QMessageAuthenticationCode::hash(source.toUtf8(), QByteArray(kApplicationKey),
                                                         QCryptographicHash::Sha256);
    digest.truncate(16);
    // Marked as a name-based UUID of the vendor-defined version 8, so that it parses as
    // a well-formed UUID wherever the server checks one.
    digest[6] = char((digest[6] & 0x0F) | 0x80);
    digest[8] = char((digest[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces).toUpper();
}

QString machineId()
{
    // Read once: the identifier never changes while the program runs, and the pollers
    // that send it would otherwise read the file on every pass.
    static const QString id =
        machineIdFor(machineIdFrom(QStringLiteral("/etc/machine-id"), QSysInfo::machineHostName()));
    return id;
}

} // namespace DeviceIdentity
