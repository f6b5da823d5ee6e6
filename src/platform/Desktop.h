#pragma once

#include <QString>

namespace Desktop {

// Opens a path or URL with the user's default application (xdg-open); false when
// nothing could be started.
bool open(const QString& pathOrUrl);

} // namespace Desktop

namespace DeviceIdentity {

// Stable machine identifier: /etc/machine-id, else the host name.
QString machineId();

} // namespace DeviceIdentity
