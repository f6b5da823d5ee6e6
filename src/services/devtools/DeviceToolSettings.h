#pragma once

#include "platform/Setting.h"

// The hosts the device and server tools fall back to when a call names none. They stand
// for the user's own network and servers, so they are settings; the defaults are
// documentation placeholders that reach no real machine.
namespace DeviceToolSettings {

// The first three parts of the network scanned when this machine has no address.
inline const Setting<QString> fallbackSubnet{"duzive.devices.fallbackSubnet", QStringLiteral("192.168.1")};
// The server the site-operations playbook builds on, and the one it only learns from.
inline const Setting<QString> targetServer{"duzive.siteOps.targetServer", QStringLiteral("203.0.113.10")};
inline const Setting<QString> sourceServer{"duzive.siteOps.sourceServer", QStringLiteral("198.51.100.10")};
// The site a deployed app must never redirect to.
inline const Setting<QString> makerDomain{"duzive.siteOps.makerDomain", QStringLiteral("example.com")};

} // namespace DeviceToolSettings
