#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

#include <memory>
#include <mutex>

class CancelToken;

// The one run of a Windows port at a time: its run script started through the login
// shell as a child of its own process group, with no time limit, held on a worker of the
// pool until it ends. Its end, with the exit status and the output's last 1,400
// characters, is the one live entry that carries the output. Stop, and the application's
// shutdown, end the whole group. The child is registered with the process registry as
// "windows run" while it runs. Any thread.
class WindowsPortRun {
public:
    static WindowsPortRun& shared();

    WindowsPortRun();
    // Stops a run still going and waits for its worker.
    ~WindowsPortRun();
    WindowsPortRun(const WindowsPortRun&) = delete;
    WindowsPortRun& operator=(const WindowsPortRun&) = delete;

    // Blocks until the child has started or failed to (worker threads): "▶ Windows run
    // started. Live logs are in Duzive activity feed.", or, not ok, why not: no port, no
    // dotnet, a run still alive, a start failure. `cancel` stops the lookup before the start
    // only.
    ToolResult start(const QString& projectPath, const CancelToken* cancel = nullptr);
    // "⏹️ Windows run stopped." or "ℹ️ No active Windows run process."; does not wait.
    QString stop();
    bool isActive() const;

private:
    struct Run;
    struct RunEnd;
    void finish(const std::shared_ptr<Run>& run, RunEnd end);

    mutable std::mutex m_lock;
    std::shared_ptr<Run> m_current;
    std::shared_ptr<Run> m_last; // the latest run, alive or not, which the destructor waits for
};
