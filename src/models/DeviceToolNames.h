#pragma once

#include <QString>

// The names of the device and server tools (ToolExecutor::registerDeviceToolHandlers) that other code
// calls by name, written once: the tools' declarations and the plans that call them read them from
// here.
namespace DeviceTools {
inline constexpr QLatin1StringView generateStl{"generate_stl"};
inline constexpr QLatin1StringView installCron{"install_cron"};
inline constexpr QLatin1StringView listSerialPorts{"list_serial_ports"};
inline constexpr QLatin1StringView scaffoldWebSpider{"scaffold_web_spider"};
inline constexpr QLatin1StringView scanNetwork{"scan_network"};
inline constexpr QLatin1StringView siteOperations{"vadudev_ozu"};
} // namespace DeviceTools
