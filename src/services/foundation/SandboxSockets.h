#pragma once

#include <QByteArray>
#include <QStringList>

// The sockets a sandboxed command must not reach. A socket is a door out of the
// sandbox: through one a command can have a program outside run something for it (a
// terminal multiplexer's server types into the user's shells, a container engine runs
// anything as root, the session bus starts services) or read a secret (a keyring's
// agent). Of the sockets programs outside listen on, only a few stay reachable, each
// with its reason (SandboxSockets.cpp); the rest are masked.
namespace SandboxSockets {

// Every socket file a command started now must not reach: those in the session's
// runtime folder and any other a program listens on, but the reachable ones and those in
// the folders the command may write (a server the agent started in its project). Worker
// threads; reads the runtime folder and the system's table of bound sockets.
QStringList unreachable(const QStringList& writable);

// The sockets (and folders of them) outside the writable folders that a command may still
// reach, as they exist now: the display's, the audio server's, the ssh agent's, the name
// lookups' and, for an ordinary user, the system bus. Worker threads.
QStringList reachable();

// The paths of the sockets bound by name in a table of /proc/net/unix's format (abstract
// and unnamed sockets left out), each once.
QStringList boundPaths(const QByteArray& table);

} // namespace SandboxSockets
