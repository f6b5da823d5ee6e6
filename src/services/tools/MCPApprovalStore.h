#pragma once

#include "services/tools/MCPClient.h"

#include <QString>
#include <QStringList>
#include <optional>

// The user's answers about starting MCP servers, kept in "mcp-server-approvals.json" next
// to the server list: per server name, whether the user allowed or refused it and the exact
// command line (executable, arguments, environment) the answer was given for, with the
// SHA-256 of each file that line runs (MCPServerFiles: the program, a script it is handed).
// An answer holds only while the server's entry keeps that command line and those files
// their content; environment values are kept as SHA-256 digests, so the file repeats no
// secret of the server list. A write replaces
// the whole file atomically.
//
// The file is ordinary text that any program of the user could write, so an answer counts
// only when it carries the MAC this DUZIVE made for it: HMAC-SHA256, under a random key
// kept in the secret store (service kKeyService, account kKeyAccount; made on first need),
// over the server name, the decision and the command line. An answer without it, or with
// one that does not fit (written by hand, copied from another server, edited from
// "refused" to "allowed", or made by another install), counts as no answer at all.
//
// Blocking (the secret store may wait for the keyring): worker threads only.
namespace MCPApprovalStore {

inline constexpr char kKeyService[] = "com.duzive.studio.mcp-approvals";
inline constexpr char kKeyAccount[] = "approval-mac-key";

enum class Decision { allowed, refused };

// The file, next to MCPClient::configPath().
QString path();

// The answer the user gave for this server's current command line; none when the user has
// not answered for it (a new server, one whose command line changed since, an answer
// whose MAC is missing or wrong, no key in the secret store, or a missing or damaged
// file; a damaged file is set aside with a warning in the log).
std::optional<Decision> decisionFor(const MCPClient::ServerConfig& server);

// The files of the server's command line whose content changed since the user answered
// for this same command line (a script rewritten, a program replaced, a file added); empty
// when there is no such answer or nothing changed.
QStringList changedFiles(const MCPClient::ServerConfig& server);

// Records the answer for the server's current command line, with its MAC, replacing what
// the file held for that name. False (and a warning in the log) when the secret store gave
// no key or the file could not be written.
bool record(const MCPClient::ServerConfig& server, Decision decision);

} // namespace MCPApprovalStore
