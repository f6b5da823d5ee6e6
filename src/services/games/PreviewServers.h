#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The local preview servers of games and ROM projects: python3's http.server serving one
// folder on 127.0.0.1 only, started by this application, remembered by port and
// registered with the application's children so that quitting ends them. Making room
// on a port stops only a server of ours: a port that another program holds is left to
// it, and the next free port of the range is used instead. Blocking (it waits for the
// server to answer): worker threads only. Any thread; calls are serialised.
namespace PreviewServers {

// Ports from `first` to `first + span - 1`.
struct PortRange {
    quint16 first = 0;
    quint16 span = 1;

    bool contains(quint16 port) const { return port >= first && port < first + span; }
};

struct Request {
    QString folder;     // served as the document root
    PortRange range;
    quint16 port = 0;   // the preferred port, inside the range
    QString logPrefix;  // the server's output goes to "<logPrefix>-<port>.log" in logFolder()
    // A server of ours that already serves this folder on the preferred port is kept
    // and reused; otherwise any server of ours there is replaced.
    bool keepSameFolder = false;
};

struct Served {
    quint16 port = 0;  // 0 when no server runs
    QString error;     // why not
    // Set when the preferred port was held by another program: says which port is used.
    QString note;

    bool ok() const { return port != 0; }
};

Served serve(const Request& request);

// The preferred port of `key` in `range`: stable for the life of the process, and
// spread over the range by the process's seeded hash of the text.
quint16 hashedPort(const QString& key, const PortRange& range);

// Where the servers' output is kept: "preview-logs" in the application's cache folder.
QString logFolder();

// The port a server of ours serves `folder` on, if one runs.
std::optional<quint16> portServing(const QString& folder);

// Stops every server of ours and waits for each to end.
void stopAll();

} // namespace PreviewServers
