#include "services/devtools/DeviceToolDeclarations.h"

#include "services/foundation/PlatformWords.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareDeviceTools(ToolRegistry& registry)
{
    registry.add({.name = DeviceTools::generateStl,
                  .aliases = {"generate_3d_print"},
                  .catalogue = {{430, DeviceTools::generateStl,
                                  "3D printable STL from dimensions (box 20x30x10mm, cylinder radius 5 height 20)",
                                  {{"description"}, {"save_path"}},
                                  {"description"}}},
                  .presentation = {.icons = {{DeviceTools::generateStl, "doc.richtext"}}}});
    registry.add({.name = DeviceTools::scanNetwork,
                  .aliases = {"network_scan"},
                  .catalogue = {{440, DeviceTools::scanNetwork, "Scan LAN: ARP, mDNS, ping sweep for ESP/router/devices", {{"subnet"}}, {}}},
                  .presentation = {.icons = {{DeviceTools::scanNetwork, "wifi"}}}});
    registry.add({.name = DeviceTools::listSerialPorts,
                  .catalogue = {{450, DeviceTools::listSerialPorts, "List USB serial ports for ESP/Arduino", {}, {}}},
                  .presentation = {.icons = {{DeviceTools::listSerialPorts, "cable.connector"}}}});
    registry.add({.name = "serial_write",
                  .catalogue = {{460, "serial_write",
                                  "Send command/data over USB serial to ESP/Arduino",
                                  {{"port"}, {"data"}, {"baud", true}},
                                  {"port", "data"}}},
                  .presentation = {.icons = {{"serial_write", "cable.connector"}}}});
    registry.add({.name = "serial_read",
                  .catalogue = {{470, "serial_read", "Read USB serial response", {{"port"}, {"baud", true}, {"seconds", true}}, {"port"}}},
                  .presentation = {.icons = {{"serial_read", "cable.connector"}}}});
    registry.add({.name = "http_device",
                  .aliases = {"curl_request"},
                  .catalogue = {{480, "http_device",
                                  "HTTP GET/POST to ESP/smart device (turn on light, read sensor)",
                                  {{"url"}, {"method"}, {"body"}},
                                  {"url"}}},
                  .presentation = {.icons = {{"http_device", "wifi"}}}});
    registry.add({.name = "probe_device",
                  .aliases = {"probe_esp"},
                  .catalogue = {{490, "probe_device", "Probe ESP/device common endpoints /status /light/on", {{"host"}}, {"host"}}},
                  .presentation = {.icons = {{"probe_device", "wifi"}}}});
    registry.add({.name = "scaffold_mock_server",
                  .catalogue = {{500, "scaffold_mock_server",
                                  "Local mock API server to duplicate LAN responses",
                                  {{"name"}, {"port", true}, {"routes_json"}},
                                  {}}}});
    registry.add({.name = DeviceTools::installCron,
                  .catalogue = {{640,
                                  DeviceTools::installCron,
                                  QStringLiteral("Add cron job ") + PlatformWords::onThisMachine(),
                                  {{"schedule"}, {"command"}, {"label"}},
                                  {"command"}}},
                  .confirmWhenRemote = true,
                  .streamsTerminal = true});
    registry.add({.name = "list_cron",
                  .catalogue = {{650, "list_cron", "List crontab", {}, {}}}});
    registry.add({.name = DeviceTools::scaffoldWebSpider,
                  .aliases = {"web_spider"},
                  .catalogue = {{660, DeviceTools::scaffoldWebSpider, "Python site spider/crawler", {{"name"}, {"url"}, {"max_pages", true}}, {"url"}}}});
    registry.add({.name = "check_apache",
                  .catalogue = {{670, "check_apache", "Test Apache config local or via SSH", {{"host"}, {"user"}, {"identity_file"}}, {}}}});
    registry.add({.name = "firewall_status",
                  .catalogue = {{680, "firewall_status", "UFW/iptables/pf firewall status", {{"host"}, {"user"}, {"identity_file"}}, {}}}});
    registry.add({.name = "deploy_web_fix",
                  .catalogue = {{690, "deploy_web_fix",
                                  "SCP file to server and reload web server",
                                  {{"path"}, {"host"}, {"remote_path"}, {"user"}, {"identity_file"}},
                                  {"path", "host", "remote_path"}}},
                  .confirmWhenRemote = true,
                  .streamsTerminal = true,
                  .kind = ToolKind::deploy});
    registry.add({.name = "vadudev_ozu",
                  .aliases = {"server_clone_ops"},
                  .confirmWhenRemote = true,
                  .streamsTerminal = true});
}

} // namespace ToolExecutor
