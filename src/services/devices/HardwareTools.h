#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <optional>

class CancelToken;

// The agent's hands on the local network and on boards attached over USB serial: a scan
// of the network, the serial ports, serial writes and reads, one HTTP request to a
// device, a probe of a device's usual endpoints, and a mock server for the network. Each
// answers one text for the model; commands run through the shell runner (blocking, with
// the call's token) and every value reaches them quoted.
namespace HardwareTools {

// ARP neighbours, an mDNS browse and a ping sweep of hosts 1–20 of `subnet` ("a.b.c");
// none: this machine's own network.
ToolResult scanNetwork(const std::optional<QString>& subnet, const CancelToken* cancel = nullptr);
// The first three parts of this machine's IPv4 address, else the fallback setting.
QString defaultSubnet();
ToolResult listSerialPorts();
// Only character devices under "/dev/" are written to or read from.
ToolResult serialWrite(const QString& port, const QString& data, int baud, const CancelToken* cancel = nullptr);
// Reads for `seconds`, clamped to 1–10.
ToolResult serialRead(const QString& port, int baud, int seconds, const CancelToken* cancel = nullptr);
ToolResult httpDevice(const QString& url, const QString& method, const std::optional<QString>& body,
                   const CancelToken* cancel = nullptr);
ToolResult probeDevice(const QString& host, const CancelToken* cancel = nullptr);
// "<projects>/<name>-mock" with mock_server.py answering the routes of routes.json.
ToolResult scaffoldMockServer(const QString& name, int port, const QString& routesJSON);

} // namespace HardwareTools
