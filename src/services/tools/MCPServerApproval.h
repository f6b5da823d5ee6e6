#pragma once

#include "services/tools/MCPClient.h"

#include <QString>
#include <QStringList>
#include <optional>

// Starts an MCP server only from a command line the user approved at this computer, with
// the files it runs as they were then (their digests, MCPApprovalStore). The server list
// is an ordinary file that a tool may have written, so a server seen for the first time,
// or whose command line or a file it runs (its program, its script) changed, is put to
// the user ("Allow" / "Cancel") on
// the main thread before anything starts; the answer is kept in MCPApprovalStore. The
// question is always asked here: a task from another device cannot answer it, and nothing
// in a tool call's arguments counts as an answer. Blocks the calling worker while the
// question is open.
namespace MCPServerApproval {

// None when the server may start; otherwise the "Error: ..." text of the tool call, and
// nothing has started.
std::optional<QString> refusalUnlessApproved(const MCPClient::ServerConfig& server);

// The question: its title, and its text naming the server and its whole command line
// (with the names of the environment variables the server list adds), and the files it
// runs that changed since the user allowed this command line.
QString questionTitle();
QString questionText(const MCPClient::ServerConfig& server, bool fromAnotherDevice,
                     const QStringList& changedFiles = {});

// The answers of a call that may not start the server.
QString waitingText(const QString& serverName);
QString refusedText(const QString& serverName);

} // namespace MCPServerApproval
