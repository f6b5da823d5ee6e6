#pragma once

#include "models/DeviceToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The device and server tools: 3D printing, the local network, serial ports, device HTTP,
// mock servers, cron, web spiders, Apache, firewalls, deployment and server cloning.
// Declared with their names and catalogue entries; until their implementations land,
// each answers that it is not available in this build yet.
void declareDeviceTools(ToolRegistry& registry);

} // namespace ToolExecutor
