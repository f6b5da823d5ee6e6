#pragma once

#include "services/tools/MCPClient.h"

#include <QString>
#include <optional>

// The user's answers about starting MCP servers, kept in "mcp-server-approvals.json" next
// to the server list: per server name, whether the user allowed or refused it and the exact
// command line (executable, arguments, environment) the answer was given for. An answer
// holds only while the server's entry keeps that command line; environment values are kept
// as SHA-256 digests, so the file repeats no secret of the server list. Every thread may
// read and write it; a write replaces the whole file atomically.
namespace MCPApprovalStore {

enum class Decision { allowed, refused };

// The file, next to MCPClient::configPath().
QString path();

// The answer the user gave for this server's current command line; none when the user has
// not answered for it (a new server, one whose command line changed since, or a missing
// or damaged file; a damaged file is set aside with a warning in the log).
std::optional<Decision> decisionFor(const MCPClient::ServerConfig& server);

// Records the answer for the server's current command line, replacing what the file held
// for that name. False (and a warning in the log) when the file could not be written.
bool record(const MCPClient::ServerConfig& server, Decision decision);

} // namespace MCPApprovalStore
