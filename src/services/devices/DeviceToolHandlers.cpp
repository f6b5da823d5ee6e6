#include "services/devices/DeviceToolHandlers.h"

#include "services/remote/DevevuvAdovOra.h"
#include "services/devices/HardwareTools.h"
#include "services/devices/PrintableMesh.h"
#include "services/remote/ServerOpsTools.h"
#include "services/remote/SiteOperationsSettings.h"
#include "services/foundation/PlatformWords.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

#include <climits>

namespace ToolExecutor {

namespace {

QString text(const ToolCall& call, const char* key, const QString& fallback = {})
{
    return str(call.args, QLatin1String(key), fallback);
}

int number(const ToolCall& call, const char* key, int fallback)
{
    return int(std::clamp<qint64>(integer(call.args, QLatin1String(key), fallback), INT_MIN, INT_MAX));
}

ToolResult generateStl(const ToolCall& call)
{
    return PrintableMesh::generate(text(call, "description", text(call, "prompt")), nilIfEmpty(text(call, "save_path")));
}

ToolResult scanNetwork(const ToolCall& call)
{
    return HardwareTools::scanNetwork(nilIfEmpty(text(call, "subnet")), call.cancel);
}

ToolResult serialWrite(const ToolCall& call)
{
    return HardwareTools::serialWrite(text(call, "port"), text(call, "data", text(call, "command")),
                                      number(call, "baud", 115200), call.cancel);
}

ToolResult serialRead(const ToolCall& call)
{
    return HardwareTools::serialRead(text(call, "port"), number(call, "baud", 115200), number(call, "seconds", 3),
                                     call.cancel);
}

ToolResult httpDevice(const ToolCall& call)
{
    return HardwareTools::httpDevice(text(call, "url"), text(call, "method", QStringLiteral("GET")),
                                     nilIfEmpty(text(call, "body")), call.cancel);
}

ToolResult probeDevice(const ToolCall& call)
{
    return HardwareTools::probeDevice(strElse(call.args, QStringLiteral("host"), QStringLiteral("url")), call.cancel);
}

ToolResult scaffoldMockServer(const ToolCall& call)
{
    return HardwareTools::scaffoldMockServer(text(call, "name", QStringLiteral("LanMock")), number(call, "port", 8765),
                                             text(call, "routes_json"));
}

ToolResult installCron(const ToolCall& call)
{
    return ServerOpsTools::installCron(text(call, "schedule", QStringLiteral("0 * * * *")), text(call, "command"),
                                       text(call, "label", QStringLiteral("job")), call.cancel);
}

ToolResult listCron(const ToolCall& call)
{
    return ToolResult::success(
        QStringLiteral("⏰ Crontab:\n")
        + runTerminal(QStringLiteral("crontab -l 2>/dev/null || echo '(no crontab)'"), std::nullopt, call.cancel));
}

ToolResult scaffoldWebSpider(const ToolCall& call)
{
    return ServerOpsTools::scaffoldWebSpider(text(call, "name", QStringLiteral("SiteSpider")),
                                             text(call, "start_url", text(call, "url")), number(call, "max_pages", 50));
}

ToolResult checkApache(const ToolCall& call)
{
    return ServerOpsTools::checkApache(text(call, "host"), text(call, "user", QStringLiteral("root")),
                                       text(call, "identity_file"), call.cancel);
}

ToolResult firewallStatus(const ToolCall& call)
{
    return ServerOpsTools::firewallStatus(text(call, "host"), text(call, "user", QStringLiteral("root")),
                                          text(call, "identity_file"), call.cancel);
}

ToolResult deployWebFix(const ToolCall& call)
{
    return ServerOpsTools::deployWebFix(text(call, "path"), text(call, "host"), text(call, "remote_path"),
                                        text(call, "user", QStringLiteral("root")), text(call, "identity_file"),
                                        call.cancel);
}

ToolResult siteOperations(const ToolCall& call)
{
    const QVariantMap extra{{QStringLiteral("target"), text(call, "target")},
                            {QStringLiteral("domain"), text(call, "domain")}};
    return DevevuvAdovOra::run(text(call, "action", QStringLiteral("playbook")),
                               text(call, "host", SiteOperationsSettings::productionServer.value()), extra, call.cancel);
}

} // namespace

void registerDeviceToolHandlers(ToolRegistry& registry)
{
    registry.add({.name = DeviceTools::generateStl,
                  .aliases = {"generate_3d_print"},
                  .catalogue = {{430, DeviceTools::generateStl,
                                  "3D printable STL from dimensions (box 20x30x10mm, cylinder radius 5 height 20)",
                                  {{"description"}, {"save_path"}},
                                  {"description"}}},
                  .handler = generateStl,
                  .presentation = {.icons = {{DeviceTools::generateStl, "doc.richtext"}}}});
    registry.add({.name = DeviceTools::scanNetwork,
                  .aliases = {"network_scan"},
                  .catalogue = {{440, DeviceTools::scanNetwork, "Scan LAN: ARP, mDNS, ping sweep for ESP/router/devices", {{"subnet"}}, {}}},
                  .handler = scanNetwork,
                  .presentation = {.icons = {{DeviceTools::scanNetwork, "wifi"}}}});
    registry.add({.name = DeviceTools::listSerialPorts,
                  .catalogue = {{450, DeviceTools::listSerialPorts, "List USB serial ports for ESP/Arduino", {}, {}}},
                  .handler = [](const ToolCall&) { return HardwareTools::listSerialPorts(); },
                  .presentation = {.icons = {{DeviceTools::listSerialPorts, "cable.connector"}}}});
    registry.add({.name = "serial_write",
                  .catalogue = {{460, "serial_write",
                                  "Send command/data over USB serial to ESP/Arduino",
                                  {{"port"}, {"data"}, {"baud", true}},
                                  {"port", "data"}}},
                  .handler = serialWrite,
                  .presentation = {.icons = {{"serial_write", "cable.connector"}}}});
    registry.add({.name = "serial_read",
                  .catalogue = {{470, "serial_read", "Read USB serial response", {{"port"}, {"baud", true}, {"seconds", true}}, {"port"}}},
                  .handler = serialRead,
                  .presentation = {.icons = {{"serial_read", "cable.connector"}}}});
    registry.add({.name = "http_device",
                  .aliases = {"curl_request"},
                  .catalogue = {{480, "http_device",
                                  "HTTP GET/POST to ESP/smart device (turn on light, read sensor)",
                                  {{"url"}, {"method"}, {"body"}},
                                  {"url"}}},
                  .handler = httpDevice,
                  .presentation = {.icons = {{"http_device", "wifi"}}}});
    registry.add({.name = "probe_device",
                  .aliases = {"probe_esp"},
                  .catalogue = {{490, "probe_device", "Probe ESP/device common endpoints /status /light/on", {{"host"}}, {"host"}}},
                  .handler = probeDevice,
                  .presentation = {.icons = {{"probe_device", "wifi"}}}});
    registry.add({.name = "scaffold_mock_server",
                  .catalogue = {{500, "scaffold_mock_server",
                                  "Local mock API server to duplicate LAN responses",
                                  {{"name"}, {"port", true}, {"routes_json"}},
                                  {}}},
                  .handler = scaffoldMockServer});
    registry.add({.name = DeviceTools::installCron,
                  .catalogue = {{640,
                                  DeviceTools::installCron,
                                  QStringLiteral("Add cron job ") + PlatformWords::onThisMachine(),
                                  {{"schedule"}, {"command"}, {"label"}},
                                  {"command"}}},
                  .confirmWhenRemote = true,
                  .streamsTerminal = true,
                  .handler = installCron});
    registry.add({.name = "list_cron",
                  .catalogue = {{650, "list_cron", "List crontab", {}, {}}},
                  .handler = listCron});
    registry.add({.name = DeviceTools::scaffoldWebSpider,
                  .aliases = {"web_spider"},
                  .catalogue = {{660, DeviceTools::scaffoldWebSpider, "Python site spider/crawler", {{"name"}, {"url"}, {"max_pages", true}}, {"url"}}},
                  .handler = scaffoldWebSpider});
    registry.add({.name = "check_apache",
                  .catalogue = {{670, "check_apache", "Test Apache config local or via SSH", {{"host"}, {"user"}, {"identity_file"}}, {}}},
                  .handler = checkApache});
    registry.add({.name = "firewall_status",
                  .catalogue = {{680, "firewall_status", "UFW/iptables/pf firewall status", {{"host"}, {"user"}, {"identity_file"}}, {}}},
                  .handler = firewallStatus});
    registry.add({.name = "deploy_web_fix",
                  .catalogue = {{690, "deploy_web_fix",
                                  "SCP file to server and reload web server",
                                  {{"path"}, {"host"}, {"remote_path"}, {"user"}, {"identity_file"}},
                                  {"path", "host", "remote_path"}}},
                  .confirmWhenRemote = true,
                  .streamsTerminal = true,
                  .handler = deployWebFix,
                  .kind = ToolKind::deploy});
    registry.add({.name = DeviceTools::siteOperations,
                  .aliases = {"server_clone_ops"},
                  .confirmWhenRemote = true,
                  .streamsTerminal = true,
                  .handler = siteOperations});
}

} // namespace ToolExecutor
