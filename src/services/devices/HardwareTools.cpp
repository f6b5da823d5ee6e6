#include "services/devices/HardwareTools.h"

#include "platform/LocalAddress.h"
#include "platform/PathText.h"
#include "platform/Shell.h"
#include "services/devices/DeviceToolSettings.h"
#include "services/remote/GeneratedScripts.h"
#include "services/tools/RunnerOutput.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <sys/stat.h>

namespace HardwareTools {

namespace {

const char kDefaultRoutes[] = R"({"/light/on": {"status": "on"}, "/light/off": {"status": "off"}})";

bool isSubnet(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,3}(\\.\\d{1,3}){2}")));
    return pattern.match(text).hasMatch();
}

// Serial traffic goes only to character devices: never to a regular file a model named.
std::optional<QString> serialPortRefusal(const QString& port)
{
    if (!port.startsWith(QLatin1String("/dev/")))
        return QStringLiteral("Error: port must be like /dev/cu.usbserial-110");
    struct stat info {};
    if (::stat(QFile::encodeName(port).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return QStringLiteral("Error: ") + port + QStringLiteral(" is not a serial device");
    return std::nullopt;
}

QString setSpeed(const QString& port, int baud)
{
    return QStringLiteral("stty -F ") + Shell::quote(port) + QLatin1Char(' ') + QString::number(baud)
        + QStringLiteral(" 2>/dev/null\n");
}

// A host name or address with an optional port, or an http(s) URL.
bool isProbeTarget(const QString& host)
{
    if (host.startsWith(QLatin1String("http")))
        return GeneratedScripts::isHttpUrl(host);
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9.-]{0,252}(:\\d{1,5})?")));
    return pattern.match(host).hasMatch();
}

QString run(const QString& command, const CancelToken* cancel)
{
    return ToolExecutor::runTerminal(command, std::nullopt, cancel);
}

} // namespace

QString defaultSubnet()
{
    if (const std::optional<QString> address = LocalAddress::primaryIPv4()) {
        const QStringList parts = address->split(QLatin1Char('.'));
        if (parts.size() == 4)
            return parts.mid(0, 3).join(QLatin1Char('.'));
    }
    return DeviceToolSettings::fallbackSubnet.value();
}

ToolResult scanNetwork(const std::optional<QString>& subnet, const CancelToken* cancel)
{
    const QString s = subnet && !subnet->isEmpty() ? *subnet : defaultSubnet();
    if (!isSubnet(s))
        return ToolResult::failure(QStringLiteral("Error: subnet must be the first three parts of an address, like 192.168.1"));
    QString report = QStringLiteral("🌐 Local network scan — subnet ") + s + QStringLiteral("\n\n");
    report += QStringLiteral("── ARP table (recent devices) ──\n") + run(QStringLiteral("ip neigh 2>/dev/null | head -40"), cancel);
    report += QStringLiteral("\n── mDNS / Bonjour (_http._tcp) ──\n")
        + run(QStringLiteral("timeout 3 avahi-browse -t -r -p _http._tcp 2>&1; echo '(3s browse)'"), cancel);
    report += QStringLiteral("\n── Ping sweep ") + s + QStringLiteral(".1-20 ──\n")
        + run(QStringLiteral("for i in $(seq 1 20); do\n  ip=") + Shell::quote(s + QLatin1Char('.'))
                  + QStringLiteral("\"$i\"\n  ping -c 1 -W 1 \"$ip\" >/dev/null 2>&1 && echo \"UP  $ip\"\ndone"),
              cancel);
    report += QStringLiteral("\nTip: probe ESP with http_device url=http://IP/status or serial_write for USB.");
    return ToolResult::success(report);
}

ToolResult listSerialPorts()
{
    const QStringList ports = QDir(QStringLiteral("/dev"))
                                  .entryList({QStringLiteral("cu.*"), QStringLiteral("tty.usb*"), QStringLiteral("ttyUSB*"),
                                              QStringLiteral("ttyACM*")},
                                             QDir::System | QDir::Files, QDir::Name);
    if (ports.isEmpty())
        return ToolResult::success(QStringLiteral("No serial ports found. Plug in ESP32/Arduino USB, then retry."));
    QString report = QStringLiteral("🔌 Serial ports:\n");
    for (const QString& port : ports)
        report += QStringLiteral("/dev/") + port + QLatin1Char('\n');
    return ToolResult::success(report);
}

ToolResult serialWrite(const QString& port, const QString& data, int baud, const CancelToken* cancel)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(port);
    if (const std::optional<QString> refusal = serialPortRefusal(p))
        return ToolResult::failure(*refusal);
    const QString output = run(setSpeed(p, baud) + QStringLiteral("printf '%s\\n' ") + Shell::quote(data)
                                   + QStringLiteral(" > ") + Shell::quote(p),
                               cancel);
    if (!RunnerOutput::succeeded(output))
        return ToolResult::success(QStringLiteral("📡 Serial write\n") + output);
    return ToolResult::success(QStringLiteral("📡 Serial write\nSent to ") + p + QStringLiteral(": ") + data);
}

ToolResult serialRead(const QString& port, int baud, int seconds, const CancelToken* cancel)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(port);
    if (const std::optional<QString> refusal = serialPortRefusal(p))
        return ToolResult::failure(*refusal);
    const int t = std::clamp(seconds, 1, 10);
    // The read ends with its time limit; nothing read reads as "(no data)" (a second,
    // unlimited read after the limit would wait for data for ever).
    const QString output =
        run(setSpeed(p, baud) + QStringLiteral("timeout %1 cat ").arg(t) + Shell::quote(p) + QStringLiteral(" 2>/dev/null; true"),
            cancel);
    const QString read = RunnerOutput::commandText(output);
    return ToolResult::success(QStringLiteral("📡 Serial read (%1s) from ").arg(t) + p + QLatin1Char('\n')
        + (read.isEmpty() ? QStringLiteral("(no data)") : output));
}

ToolResult httpDevice(const QString& url, const QString& method, const std::optional<QString>& body,
                   const CancelToken* cancel)
{
    if (!GeneratedScripts::isHttpUrl(url))
        return ToolResult::failure(QStringLiteral("Error: url must be http:// or https://"));
    const QString m = method.toUpper();
    static const QStringList methods{QStringLiteral("GET"),   QStringLiteral("POST"), QStringLiteral("PUT"),
                                     QStringLiteral("PATCH"), QStringLiteral("DELETE"), QStringLiteral("HEAD"),
                                     QStringLiteral("OPTIONS")};
    if (!methods.contains(m))
        return ToolResult::failure(QStringLiteral("Error: method must be one of ") + methods.join(QStringLiteral(", ")));
    QString command = QStringLiteral("curl -sS -m 15 -X ") + m + QLatin1Char(' ');
    if (body && !body->isEmpty())
        command += QStringLiteral("-H 'Content-Type: application/json' --data-raw ") + Shell::quote(*body) + QLatin1Char(' ');
    command += QStringLiteral("--url ") + Shell::quote(url) + QStringLiteral(" 2>&1 | head -c 8000");
    return ToolResult::success(QStringLiteral("🌍 HTTP ") + m + QLatin1Char(' ') + url + QLatin1Char('\n') + run(command, cancel));
}

ToolResult probeDevice(const QString& host, const CancelToken* cancel)
{
    const QString h = host.trimmed();
    if (!isProbeTarget(h))
        return ToolResult::failure(QStringLiteral("Error: host must be a device address (name or IP, optionally with :port) or an http(s) URL"));
    QString report = QStringLiteral("🔍 Probing ") + h + QLatin1Char('\n');
    const QString base = h.startsWith(QLatin1String("http")) ? h : QStringLiteral("http://") + h;
    static const char* const paths[] = {"/", "/status", "/api/status", "/light/on", "/light/off", "/relay/1", "/json"};
    for (const char* path : paths) {
        const QString url = base + QLatin1String(path);
        const QString code = RunnerOutput::commandText(
                                 run(QStringLiteral("curl -sS -m 3 -o /dev/null -w '%{http_code}' --url ") + Shell::quote(url)
                                         + QStringLiteral(" 2>/dev/null"),
                                     cancel))
                                 .trimmed();
        bool isNumber = false;
        const int status = code.toInt(&isNumber);
        if (!isNumber || status < 1 || status > 499)
            continue;
        report += QStringLiteral("  ") + QLatin1String(path) + QStringLiteral(" → HTTP ") + QString::number(status)
            + QLatin1Char('\n');
        if (status == 200) {
            const QString head = RunnerOutput::commandText(
                run(QStringLiteral("curl -sS -m 3 --url ") + Shell::quote(url) + QStringLiteral(" 2>/dev/null | head -5"), cancel));
            report += QStringLiteral("    ") + head.left(200) + QLatin1Char('\n');
        }
    }
    return ToolResult::success(report);
}

ToolResult scaffoldMockServer(const QString& name, int port, const QString& routesJSON)
{
    if (port < 1 || port > 65535)
        return ToolResult::failure(QStringLiteral("Error: port must be between 1 and 65535"));
    const QString routes = routesJSON.isEmpty() ? QString::fromUtf8(kDefaultRoutes) : routesJSON;
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(routes.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !parsed.isObject())
        return ToolResult::failure(QStringLiteral("Error: routes_json must be a JSON object of path → response (")
            + (parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not an object"))
            + QLatin1Char(')'));
    const QString folder = PathText::join(DuziveInstallLayout::projectsRoot(),
                                          GeneratedScripts::folderName(name, QStringLiteral("LanMock")) + QStringLiteral("-mock"));
    if (const std::optional<QString> error = GeneratedScripts::write(folder, QStringLiteral("routes.json"), routes, false))
        return ToolResult::failure(*error);
    if (const std::optional<QString> error =
            GeneratedScripts::write(folder, QStringLiteral("mock_server.py"), GeneratedScripts::mockServer(port), true))
        return ToolResult::failure(*error);
    return ToolResult::success(QStringLiteral("✅ Mock LAN server scaffolded → ") + folder
        + QStringLiteral("\nRun: python3 mock_server.py\nThen ESP/clients can hit http://YOUR_MAC_IP:") + QString::number(port)
        + QStringLiteral("/light/on\nUse http_device to test. Use serial_write to trigger real hardware."));
}

} // namespace HardwareTools
