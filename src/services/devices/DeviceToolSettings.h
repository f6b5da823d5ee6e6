#pragma once

#include "platform/Setting.h"

// The network the device tools fall back to when a call names none. It stands for the
// user's own network, so it is a setting; the default is a placeholder.
namespace DeviceToolSettings {

// The first three parts of the network scanned when this machine has no address.
inline const Setting<QString> fallbackSubnet{"duzive.devices.fallbackSubnet", QStringLiteral("192.168.1")};

} // namespace DeviceToolSettings
