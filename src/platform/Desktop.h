#pragma once

#include "platform/DeviceIdentity.h"

#include <QString>

namespace Desktop {

// Opens a path or URL with the user's default application (xdg-open); false when
// nothing could be started.
bool open(const QString& pathOrUrl);

// What open() hands to xdg-open: a URL as it is, a path made absolute ("~" expanded),
// so that nothing can be read as an option. Empty when there is nothing to open.
QString openTarget(const QString& pathOrUrl);

} // namespace Desktop
