#pragma once

#include <QString>

namespace DeviceIdentity {

// Stable machine identifier: /etc/machine-id, else the host name.
QString machineId();

// The identifier from `machineIdFile` (trimmed), else `hostName` (exposed for tests).
QString machineIdFrom(const QString& machineIdFile, const QString& hostName);

} // namespace DeviceIdentity
