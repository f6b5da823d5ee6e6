#include "app/DuziveProcessManager.h"

#include "app/ServiceWiring.h"
#include "platform/UserDefaults.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/foundation/StudioLog.h"

DuziveProcessManager& DuziveProcessManager::shared()
{
    static DuziveProcessManager manager(standardSteps());
    return manager;
}

QList<DuziveProcessManager::Step> DuziveProcessManager::standardSteps()
{
    // Later services join at their place: stopping the engine and saving its chat after
    // the GPU idle loop; the wake, live-screen and pairing timers, the chat sync, the
    // sub-project and Windows runs, the tunnel and the companion bridge, the shell
    // session and the model unload before the children; the direct-children, Ollama and
    // leftover passes after the registered children.
    return {
        {QStringLiteral("GPU idle loop"), [](DuziveProcessManager&) { GPUIdleCoordinator::shared().stopMonitoring(); }},
        {QStringLiteral("memory-stability and CPU-throttle monitors"),
         [](DuziveProcessManager&) { ServiceWiring::stopResourceMonitors(); }},
        {QStringLiteral("registered children"),
         [](DuziveProcessManager& manager) { manager.terminateTrackedProcesses(); }},
        // The copy that an install starts, and the next launch, read the defaults file.
        {QStringLiteral("user defaults"), [](DuziveProcessManager&) { UserDefaults::standard().flush(); }},
    };
}

DuziveProcessManager::DuziveProcessManager(QList<Step> steps) : m_steps(std::move(steps)) {}

int DuziveProcessManager::track(const CancelToken& cancel, const QString& label)
{
    std::lock_guard guard(m_lock);
    const int id = m_nextId++;
    m_tracked.emplace(id, Tracked{label, cancel});
    return id;
}

void DuziveProcessManager::untrack(int id)
{
    std::lock_guard guard(m_lock);
    m_tracked.erase(id);
}

QStringList DuziveProcessManager::trackedLabels() const
{
    std::lock_guard guard(m_lock);
    QStringList labels;
    for (const auto& [id, entry] : m_tracked)
        labels.append(entry.label);
    return labels;
}

void DuziveProcessManager::shutdownAll(const QString& reason)
{
    if (m_completed || m_inProgress)
        return;
    m_inProgress = true;
    StudioLog::info(QStringLiteral("ProcessManager: shutdownAll (%1)").arg(reason));
    for (const Step& step : std::as_const(m_steps))
        step.run(*this);
    m_inProgress = false;
    m_completed = true;
}

void DuziveProcessManager::terminateTrackedProcesses()
{
    std::map<int, Tracked> tracked;
    {
        std::lock_guard guard(m_lock);
        tracked.swap(m_tracked);
    }
    // The cancel ends each child through its runner: SIGTERM to its group now, SIGKILL
    // after the runner's grace. The workers that wait for them are joined when the work
    // pool shuts down, so nothing here blocks the main thread. A child whose run is
    // already over ignores the cancel.
    for (const auto& [id, entry] : tracked) {
        if (entry.cancel.isCancelled())
            continue;
        StudioLog::info(QStringLiteral("ProcessManager: SIGTERM %1 id %2").arg(entry.label).arg(id));
        entry.cancel.cancel();
    }
}
