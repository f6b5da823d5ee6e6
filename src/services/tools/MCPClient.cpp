#include "services/tools/MCPClient.h"

#include "platform/JsonFile.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"
#include "platform/Text.h"
#include "services/tools/MCPServerApproval.h"
#include "services/tools/MCPServerFiles.h"
#include "services/tools/ShellRunner.h"

#include <QJsonArray>
#include <algorithm>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace MCPClient {

namespace {

constexpr qsizetype kMCPListingCap = 8'000;
constexpr qsizetype kMCPCallCap = 12'000;

ServerConfig placeholderServer()
{
    return ServerConfig{QStringLiteral("filesystem"), QStringLiteral("/usr/bin/true"), {}, {}};
}

QJsonObject initializeParams()
{
    return QJsonObject{
        {QStringLiteral("protocolVersion"), QStringLiteral("2024-11-05")},
        {QStringLiteral("capabilities"), QJsonObject()},
        {QStringLiteral("clientInfo"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("DUZIVE")}, {QStringLiteral("version"), QStringLiteral("3.9.40")}}},
    };
}

// None when the server may start. The built-in placeholder runs /usr/bin/true and comes
// from no file; every server of the list starts only from a command line the user approved.
std::optional<QString> startRefusal(const ServerConfig& server)
{
    if (server == placeholderServer())
        return std::nullopt;
    return MCPServerApproval::refusalUnlessApproved(server);
}

// The location as the user would type it: the home folder written "~".
QString mcpDisplayPath(const QString& path)
{
    const QString home = PlatformPaths::home();
    if (!home.isEmpty() && path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// The command is a file path as written: a bare name means a file in the current
// folder, never a program found on PATH.
QString mcpExecutablePath(const QString& command)
{
    return command.contains(QLatin1Char('/')) ? command : QStringLiteral("./") + command;
}

} // namespace

QJsonObject ServerConfig::toJson() const
{
    QJsonObject environment;
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("command"), command},
        {QStringLiteral("args"), QJsonArray::fromStringList(args)},
        {QStringLiteral("env"), environment},
    };
}

std::optional<ServerConfig> ServerConfig::fromJson(const QJsonObject& object)
{
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue command = object.value(QStringLiteral("command"));
    const QJsonValue args = object.value(QStringLiteral("args"));
    const QJsonValue env = object.value(QStringLiteral("env"));
    if (!name.isString() || !command.isString() || !args.isArray() || !env.isObject())
        return std::nullopt;
    ServerConfig server;
    server.name = name.toString();
    server.command = command.toString();
    for (const QJsonValue& arg : args.toArray()) {
        if (!arg.isString())
            return std::nullopt;
        server.args.append(arg.toString());
    }
    const QJsonObject environment = env.toObject();
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        server.env.insert(it.key(), it.value().toString());
    }
    return server;
}

QString configPath()
{
    return PlatformPaths::applicationSupport() + QStringLiteral("/mcp-servers.json");
}

QList<ServerConfig> loadServers()
{
    // The user's own file: a damaged one stays where it is for the user to mend.
    const JsonFile::ReadResult read = JsonFile::read(configPath(), JsonFile::Shape::Array, JsonFile::OnDamage::KeepInPlace);
    if (!read.loaded())
        return {placeholderServer()};
    QList<ServerConfig> servers;
    for (const QJsonValue& value : read.document.array()) {
        std::optional<ServerConfig> server = value.isObject() ? ServerConfig::fromJson(value.toObject()) : std::nullopt;
        if (!server)
            return {placeholderServer()};
        servers.append(std::move(*server));
    }
    if (servers.isEmpty())
        return {placeholderServer()};
    return servers;
}

QString listTools()
{
    const QList<ServerConfig> servers = loadServers();
    QStringList lines;
    lines << QStringLiteral("## MCP servers (%1)").arg(servers.size()) << QString();
    for (const ServerConfig& server : servers) {
        lines << QStringLiteral("\u2022 **") + server.name + QStringLiteral("** \u2014 `") + server.command
                + QLatin1Char(' ') + server.args.join(QLatin1Char(' ')) + QLatin1Char('`');
    }
    lines << QString() << QStringLiteral("Configure: `") + mcpDisplayPath(configPath()) + QLatin1Char('`')
          << QStringLiteral("Tools: mcp_list_tools, mcp_call_tool");
    return lines.join(QLatin1Char('\n'));
}

ToolResult fetchTools(const ServerConfig& server, const CancelToken* cancel, std::chrono::milliseconds timeLimit)
{
    const QString input = jsonRPC(1, QStringLiteral("initialize"), initializeParams())
        + jsonRPC(2, QStringLiteral("tools/list"), QJsonObject());
    if (const std::optional<QString> refusal = startRefusal(server))
        return ToolResult::failure(*refusal);
    const std::optional<QString> output = runStdio(server, input, cancel, timeLimit);
    if (!output)
        return ToolResult::failure(QStringLiteral("Error: MCP server '") + server.name + QStringLiteral("' failed to start or respond"));
    return ToolResult::success(QStringLiteral("MCP ") + server.name + QStringLiteral(" response:\n") + Text::prefix(*output, kMCPListingCap));
}

ToolResult callTool(const QString& serverName, const QString& toolName, const QString& argumentsJSON,
                 const CancelToken* cancel, std::chrono::milliseconds timeLimit)
{
    const QList<ServerConfig> servers = loadServers();
    const auto server = std::find_if(servers.cbegin(), servers.cend(),
                                     [&](const ServerConfig& candidate) { return candidate.name == serverName; });
    if (server == servers.cend())
        return ToolResult::failure(QStringLiteral("Error: unknown MCP server '") + serverName + QStringLiteral("'. Use mcp_list_tools."));

    const QJsonDocument parsed = QJsonDocument::fromJson(argumentsJSON.toUtf8());
    const QJsonObject arguments = parsed.isObject() ? parsed.object() : QJsonObject();
    const QString input = jsonRPC(1, QStringLiteral("initialize"), initializeParams())
        + jsonRPC(3, QStringLiteral("tools/call"),
                  QJsonObject{{QStringLiteral("name"), toolName}, {QStringLiteral("arguments"), arguments}});
    if (const std::optional<QString> refusal = startRefusal(*server))
        return ToolResult::failure(*refusal);
    const std::optional<QString> output = runStdio(*server, input, cancel, timeLimit);
    if (!output)
        return ToolResult::failure(QStringLiteral("Error: MCP call failed for ") + serverName + QLatin1Char('/') + toolName);
    return ToolResult::success(Text::prefix(*output, kMCPCallCap));
}

QString jsonRPC(int id, const QString& method, const QJsonObject& params)
{
    const QJsonObject request{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), id},
        {QStringLiteral("method"), method},
        {QStringLiteral("params"), params},
    };
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

std::optional<QString> runStdio(const ServerConfig& server, const QString& input, const CancelToken* cancel,
                                std::chrono::milliseconds timeLimit)
{
    if (server.command.isEmpty())
        return std::nullopt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = server.env.cbegin(); it != server.env.cend(); ++it)
        environment.insert(it.key(), it.value());

    ProcessRunner::Options options;
    options.executable = mcpExecutablePath(server.command);
    options.arguments = server.args;
    options.environment = environment;
    options.standardInput = input.toUtf8();
    options.mergeErrors = true;
    options.timeLimit = timeLimit;
    options.cancel = cancel;
    // An approved server runs as the user, except one whose program or script lies where
    // the agent can write: what that script imports beside it is the agent's to change as
    // well, so it runs in the sandbox like the agent's commands.
    std::shared_ptr<void> sandbox;
    if (MCPServerFiles::agentCanWriteAny(server)) {
        // Named by their absolute paths, so that the sandbox's rule finds their folder.
        ProcessRunner::Options named = options;
        named.arguments << MCPServerFiles::namedPaths(server);
        QString refused;
        sandbox = ToolExecutor::confine(named, refused);
        if (!refused.isEmpty())
            return std::nullopt;
        options.sandbox = named.sandbox;
        options.environment = named.environment;
    }
    const ProcessRunner::Result result = ProcessRunner::run(options);
    // Whatever came back before a time limit or a cancel is still the answer.
    if (result.ending == ProcessRunner::Ending::FailedToStart || result.output.isEmpty() || result.invalidUtf8)
        return std::nullopt;
    return result.output;
}

} // namespace MCPClient
