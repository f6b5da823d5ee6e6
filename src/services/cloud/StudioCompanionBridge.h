#pragma once

#include <QString>
#include <QtGlobal>

// The local companion bridge from which the phone fetches the latest frames through the
// tunnel: python3 running a small HTTP server (the script below, passed with "-c", so
// its command line names "duzive-companion") on 127.0.0.1, answering "/health" and
// "/api/studio/live/frame" from the frame cache file that the live screen writes.
//
// The phone sends no secret with its frame request, so the bridge cannot tell who asks;
// what it can serve is limited instead: the cache holds frames only while a phone is
// authorised, and is emptied when the grant ends and when the bridge stops.
//
// start() and stop() run on the main thread and never block it: the interpreter is
// started on the work pool, and "listening" is logged once "/health" answers.
namespace StudioCompanionBridge {

enum class State { Stopped, Starting, Listening };

inline constexpr quint16 kDefaultPort = 18787;

// Starts the bridge unless one is starting or running. Main thread.
void start();
// Ends the bridge, forgets it and empties the frame cache. Main thread.
void stop();
State state();
// True while a bridge process is held (starting or listening).
bool isRunning();
// The process id of the held bridge, 0 when none.
qint64 pid();

// Replaces the frame cache atomically, owner-only; absent frames are written as empty
// texts. A write error is ignored (the bridge keeps the previous file). Blocking (the
// file is synced): worker threads only.
void writeFrameCache(const QString& desktopB64, const QString& projectB64);
// Removes the cached frames, so the bridge answers "live": false. Any thread.
void clearFrameCache();

// The port and the folder of the cache file (tests use their own). An empty folder is
// CompanionRuntimeFolder's. Takes effect at the next start.
void setPort(quint16 port);
quint16 port();
void setFolder(const QString& folder);
QString frameCachePath();

// The server script for `cachePath` and `port`; the path is written as an escaped Python
// string literal, whatever characters it holds.
QString script(const QString& cachePath, quint16 port);

} // namespace StudioCompanionBridge
