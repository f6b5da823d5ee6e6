#pragma once

#include <QtGlobal>
#include <chrono>

// TCP ports on this machine's loopback address (127.0.0.1). Blocking calls with short
// limits; any thread.
namespace LoopbackPort {

// Nothing listens on `port` at 127.0.0.1 or at every address, so a server may bind it
// there now.
bool isFree(quint16 port);

// Something accepts connections at 127.0.0.1:`port` within `limit`.
bool accepts(quint16 port, std::chrono::milliseconds limit = std::chrono::milliseconds(200));

// The process `pid` itself listens for TCP at 127.0.0.1:`port` or at every IPv4 address.
// A server started on a port another program took meanwhile fails to bind, yet the port
// answers: only this says whose listener it is. Read from /proc.
bool listenedBy(qint64 pid, quint16 port);

} // namespace LoopbackPort
