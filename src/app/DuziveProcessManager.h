#pragma once

#include "platform/ChildProcessRegistry.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>

class AgentEngine;

// The registry of long-running child processes and the one orderly shutdown of the
// application.
//
// The shutdown is an ordered list of steps, the stops of the service table
// (ServiceLifecycle) walked backwards: first everything that could start more work
// (loops, timers, the agent, the sync, runs), then the agent's chat saved and the local
// models unloaded, then children ended in four passes (the registered ones, the
// remaining direct children, child Ollama servers, leftover helper processes still in
// the application's tree), and the defaults flushed at the very end so that nothing
// written during the steps is lost. It runs once per process and blocks its caller
// (the main thread) until every pass is done: the user asked to quit, and nothing may
// be left running behind the application.
class DuziveProcessManager : public ChildProcessRegistry {
public:
    struct Step {
        QString name;
        std::function<void(DuziveProcessManager&)> run;
    };
    struct TrackedProcess {
        qint64 pid = 0;
        QString label;
        // SIGKILL when it survives the grace after SIGTERM.
        bool forceKillOnQuit = true;
    };

    // Command fragments of helper processes that the application may leave behind, in
    // the order the last pass looks for them.
    static const QStringList& leftoverFragments();

    // The application's instance, with the standard steps.
    static DuziveProcessManager& shared();
    // The standard steps, in their order: the service table's stops, walked backwards.
    static QList<Step> standardSteps();

    // An instance of its own (tests): `steps` instead of the standard ones.
    explicit DuziveProcessManager(QList<Step> steps);
    DuziveProcessManager(const DuziveProcessManager&) = delete;
    DuziveProcessManager& operator=(const DuziveProcessManager&) = delete;

    // Registers a started child; ids below 1 are ignored and a second registration of
    // an id replaces the first. Any thread.
    void track(qint64 pid, const QString& label, bool forceKillOnQuit = true) override;
    void untrack(qint64 pid) override;
    QList<TrackedProcess> tracked() const;

    // The engine the shutdown stops and whose chat it saves; held weakly.
    void setAgent(AgentEngine* agent);
    AgentEngine* agent() const;

    // Runs the steps once per instance: a call while they run or after they ran does
    // nothing. Logs "ProcessManager: shutdownAll (<reason>)". Main thread.
    void shutdownAll(const QString& reason);
    bool shutdownCompleted() const { return m_completed; }

    // The pause between SIGTERM and SIGKILL in the first two passes (2 s).
    void setKillGrace(std::chrono::milliseconds grace) { m_killGrace = grace; }

    // Pass 1: every registered child still running, and every sandbox a command left
    // running, gets SIGTERM, after the grace SIGKILL when it asked for it; the registry
    // is emptied.
    void terminateTrackedProcesses();
    // Pass 2: the application's remaining direct children, SIGTERM then SIGKILL.
    void terminateChildTree();
    // Pass 3: Ollama servers the application started itself get SIGTERM.
    void terminateLocalOllamaIfStarted();
    // Pass 4: helper processes of the fragment list still below the application in the
    // process tree (within 12 generations) get SIGKILL.
    void forceKillOrphanedDuziveProcesses();

private:
    // True when `pid` descends from the application within 12 generations.
    bool descendsFromApplication(qint64 pid) const;

    QList<Step> m_steps;
    QPointer<AgentEngine> m_agent;
    bool m_inProgress = false;
    bool m_completed = false;
    std::chrono::milliseconds m_killGrace{2000};
    mutable std::mutex m_lock;
    std::map<qint64, TrackedProcess> m_tracked;
};
