#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

// The sandboxes whose command has ended while something it started still runs (a dev
// server the agent checks in its next command, a watcher): each is held by its keeper
// (SandboxInit.h), which ends everything it holds when asked. The application asks when
// the user presses Stop and when it quits; it ending in any other way, a kill included,
// ends them too. Any thread.
namespace LingeringSandboxes {

struct Entry {
    qint64 keeper = 0; // the keeper's process id
    qint64 leader = 0; // the process ProcessRunner started; gone once the command ended
    QString label;     // the command, as started
};

// Takes on the keeper `keeper` of the sandbox led by `leader`, which must still be an
// unreaped child of ours: its id is the session of everything the sandbox runs, so a
// keeper in that session is ours and no other process. Called by the sandboxed spawn.
void adopt(pid_t keeper, pid_t leader, const QString& label);

// The sandboxes whose command has ended and whose keeper still runs.
QList<Entry> leftRunning();

// Whether the sandbox led by `leader` still runs something after its command ended.
bool holdsLeftovers(qint64 leader);

// Asks one keeper, or several, to end everything it holds (SIGTERM to all of it, then
// SIGKILL after a grace) and does not wait. `end` answers false for a keeper that is not
// ours or has ended; the others answer how many were asked. `endLeftRunning` asks those
// of leftRunning() (Stop: a program still running that a service started apart, the
// Godot editor, stays); `endAll` every keeper, running commands' too (quit).
bool end(qint64 keeper);
int endLeftRunning();
int endAll();
// The same for the sandbox led by `leader` (a run that was stopped).
bool endLedBy(qint64 leader);

} // namespace LingeringSandboxes
