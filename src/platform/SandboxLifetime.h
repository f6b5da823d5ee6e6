#pragma once

#include <QList>

#include <memory>

// What must last as long as a sandbox runs anything (its temporary folder): a sandboxed
// command's run is over when the command exits, but what it left running in the
// background stays in its sandbox, under its keeper (SandboxInit.h, LingeringSandboxes.h),
// and keeps using what the command was given. Any thread.
namespace SandboxLifetime {

// Holds `held` until nothing runs any more in the sandboxes led by `leaders`, then lets
// go of it on a worker of the work pool. A leader is either one that ProcessRunner::run()
// started and has reaped (its keeper is waited for, if one still runs), or a child of
// ProcessRunner::startDetached() (it is waited for, then its keeper). A process that is
// neither (a run outside any sandbox) is not waited for. Returns at once; with nothing to
// wait for, `held` is let go of before it returns.
//
// What is still held when the application shuts down is never let go of: a folder whose
// sandbox may still run is left for the sweep at the next start.
void holdUntilEnded(const QList<qint64>& leaders, std::shared_ptr<void> held);

} // namespace SandboxLifetime
