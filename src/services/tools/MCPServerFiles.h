#pragma once

#include "services/tools/MCPClient.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The files an MCP server's command line runs, as the approval sees them. The user allows
// a command line; what it runs is the program and the script it is handed (a .js or .py
// entry), and those can change behind an unchanged line. Worker threads only (it reads
// the files).
namespace MCPServerFiles {

// The program when it is a file, and every argument (or option value after "=") that
// names an existing file that is executable or a script by its extension: absolute, as
// written (links not resolved, so that a moved link shows). Relative names are the
// application's working folder's, where the server starts.
QStringList runFiles(const MCPClient::ServerConfig& server);

// The SHA-256 (hex) of each of runFiles(), read through its links: a changed file gives
// another digest. A file that cannot be read has an empty digest.
QMap<QString, QString> digests(const MCPClient::ServerConfig& server);

// Every existing path the command line names (the program, arguments and option values,
// files or folders), absolute.
QStringList namedPaths(const MCPClient::ServerConfig& server);

// Whether the agent can write any of namedPaths() or where their links lead: such a
// server runs in the sandbox like the agent's commands, since what its script imports
// beside it is the agent's to change too.
bool agentCanWriteAny(const MCPClient::ServerConfig& server);

} // namespace MCPServerFiles
