#pragma once

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The device and server tools: 3D printing, the local network, serial ports, device HTTP,
// mock servers, cron, web spiders, Apache, firewalls, deployment and server cloning.
// Declared with their names and catalogue entries; until their implementations land,
// each answers that it is not available in this build yet.
void declareDeviceTools(ToolRegistry& registry);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace DeviceTools {
inline constexpr QLatin1StringView generateStl{"generate_stl"};
inline constexpr QLatin1StringView installCron{"install_cron"};
inline constexpr QLatin1StringView listSerialPorts{"list_serial_ports"};
inline constexpr QLatin1StringView scaffoldWebSpider{"scaffold_web_spider"};
inline constexpr QLatin1StringView scanNetwork{"scan_network"};
} // namespace DeviceTools
