#pragma once

#include "platform/CancelToken.h"

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <mutex>

// The registry of long-running child processes and the one orderly shutdown of the
// application. Children start only through the process runner, so a registered child is
// its run's cancel token: cancelling it sends the child's process group SIGTERM and,
// after the runner's grace, SIGKILL.
//
// The shutdown is an ordered list of steps. Services that do not exist yet join the
// list at their place in the order when they arrive; the order is the application's
// contract (stop what could start more work first, children last, defaults flushed at
// the very end so that nothing written during the steps is lost).
class DuziveProcessManager {
public:
    struct Step {
        QString name;
        std::function<void(DuziveProcessManager&)> run;
    };

    // The application's instance, with the standard steps.
    static DuziveProcessManager& shared();
    // The standard steps, in their order.
    static QList<Step> standardSteps();

    // An instance of its own (tests): `steps` instead of the standard ones.
    explicit DuziveProcessManager(QList<Step> steps);
    DuziveProcessManager(const DuziveProcessManager&) = delete;
    DuziveProcessManager& operator=(const DuziveProcessManager&) = delete;

    // Registers a started child by its run's cancel token; the returned id removes it
    // again. Any thread. Every registered child is killed when it outlives the grace
    // after SIGTERM: the runner always escalates.
    int track(const CancelToken& cancel, const QString& label);
    void untrack(int id);
    QStringList trackedLabels() const;

    // Runs the steps once per instance: a second call, or a call from inside a step,
    // does nothing. Logs "ProcessManager: shutdownAll (<reason>)". Main thread.
    void shutdownAll(const QString& reason);
    bool shutdownCompleted() const { return m_completed; }

    // The step that stops every registered child (logs one line per child).
    void terminateTrackedProcesses();

private:
    struct Tracked {
        QString label;
        CancelToken cancel;
    };

    QList<Step> m_steps;
    bool m_inProgress = false;
    bool m_completed = false;
    mutable std::mutex m_lock;
    int m_nextId = 1;
    std::map<int, Tracked> m_tracked;
};
