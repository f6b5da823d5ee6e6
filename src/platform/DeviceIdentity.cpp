#include "platform/DeviceIdentity.h"

#include <QFile>
#include <QSysInfo>

namespace DeviceIdentity {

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

QString machineId()
{
    return machineIdFrom(QStringLiteral("/etc/machine-id"), QSysInfo::machineHostName());
}

} // namespace DeviceIdentity
