#pragma once

#include "models/DeviceToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The device and server tools: 3D printing, the local network, serial ports, device HTTP,
// mock servers, cron, web spiders, Apache, firewalls, deployment and the site-operations
// playbook. Each reads its arguments, calls one service and answers its text; all run on
// the dispatcher's worker with the call's token.
void registerDeviceToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
