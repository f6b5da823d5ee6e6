#pragma once

#include "services/tools/ToolResult.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class CancelToken;

// Reaches the tools of the Model Context Protocol servers the user lists in
// "mcp-servers.json", over JSON-RPC 2.0 on a server's standard input and output, in a
// batch style: each operation starts the server afresh, writes all its requests, closes
// the input and hands back what the server printed, unparsed. No server outlives the
// operation, nothing is cached, and every failure is folded into the returned text.
// The operations block their thread until the server has ended (worker threads only).
// A server of the list starts only from a command line the user approved in DUZIVE, with
// the files it runs unchanged since (MCPServerApproval); until then its operations answer
// with the approval's error text. It runs with the user's rights, unless its program or a
// file its command line names lies where the agent can write: then in the sandbox.
namespace MCPClient {

struct ServerConfig {
    QString name;    // compared exactly when a tool is called
    QString command; // a file path, used as it is: no PATH search, no shell
    QStringList args;
    QMap<QString, QString> env; // added to the application's environment

    QJsonObject toJson() const;
    // None when a key is missing or of another type.
    static std::optional<ServerConfig> fromJson(const QJsonObject& object);
    bool operator==(const ServerConfig& other) const = default;
};

// A server that never ends after its input closed would hold the agent's tool call: one
// exchange gets this long before the server is stopped.
inline constexpr std::chrono::milliseconds kExchangeTimeLimit{90'000};

// The server list, which the user writes by hand (the application never writes it).
QString configPath();

// The configured servers in file order; the placeholder server "filesystem" (which
// runs /usr/bin/true) when the file is missing, unusable or empty.
QList<ServerConfig> loadServers();

// The overview of the configured servers; starts none.
QString listTools();
// Starts one server and asks it for its tools: its raw replies, or the failure text.
ToolResult fetchTools(const ServerConfig& server, const CancelToken* cancel = nullptr,
                   std::chrono::milliseconds timeLimit = kExchangeTimeLimit);
// Starts the first server named `serverName` and calls one tool with the arguments
// given as JSON text (anything but a JSON object calls it with {}).
ToolResult callTool(const QString& serverName, const QString& toolName, const QString& argumentsJSON,
                 const CancelToken* cancel = nullptr, std::chrono::milliseconds timeLimit = kExchangeTimeLimit);

// One request line: compact JSON and a line break; empty when it cannot be written.
QString jsonRPC(int id, const QString& method, const QJsonObject& params);
// One run of a server with `input` on its standard input: what it printed (standard
// error included), or none when it could not start or printed nothing usable. Starts the
// server unchecked: the operations above ask for the user's approval first.
std::optional<QString> runStdio(const ServerConfig& server, const QString& input, const CancelToken* cancel = nullptr,
                                std::chrono::milliseconds timeLimit = kExchangeTimeLimit);

} // namespace MCPClient
