/*
 * Keeps a map of child process ids and ends the application's processes at quit. shutdownAll only
 * walks the steps the instance was built with; the terminate and kill methods are passes such
 * steps can call, and each finds its targets differently: by the map, by direct parentage, or by
 * command text checked against the process tree. The mutex guards the map alone, while the two run
 * flags rely on shutdownAll staying on the main thread.
 */
#include "app/DuziveProcessManager.h"

#include "app/ServiceLifecycle.h"
#include "platform/LingeringSandboxes.h"
#include "platform/ProcessTable.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioLog.h"

#include <QCoreApplication>
#include <QSet>

#include <csignal>
#include <thread>

namespace {

// How far up the process tree a leftover may sit and still count as the application's.
constexpr int kProcessManagerAncestorLimit = 12;

qint64 processManagerOwnPid()
{
    return QCoreApplication::applicationPid();
}

// Qt's web-engine helpers are children too; Qt ends them with the views that own them,
// and killing them first would crash those views while the window is still up.
bool processManagerIsWebEngineHelper(qint64 pid)
{
    return ProcessTable::commandLine(pid).contains(QLatin1String("QtWebEngineProcess"));
}

// Reads the process table afresh on every call, which terminateChildTree depends on for its second
// look. Grandchildren are not in the list.
QList<qint64> processManagerDirectChildren()
{
    QList<qint64> children;
    for (qint64 pid : ProcessTable::childPids(processManagerOwnPid())) {
        if (!processManagerIsWebEngineHelper(pid))
            children.append(pid);
    }
    return children;
}

// The result of kill is ignored: a process that ended just before the call is no error here.
void processManagerSignal(qint64 pid, int signal)
{
    ::kill(static_cast<pid_t>(pid), signal);
}

} // namespace

const QStringList& DuziveProcessManager::leftoverFragments()
{
    static const QStringList fragments = {
        QStringLiteral("xcodebuild"), QStringLiteral("webui"),  QStringLiteral("stable-diffusion"),
        QStringLiteral("comfyui"),    QStringLiteral("frpc"),   QStringLiteral("duzive-companion"),
        QStringLiteral("ssh -N"),     QStringLiteral("ssh -L"), QStringLiteral("ssh -R"),
        QStringLiteral("ollama runner"),
    };
    return fragments;
}

// Built on the first call, which is also when the standard steps are collected.
DuziveProcessManager& DuziveProcessManager::shared()
{
    static DuziveProcessManager manager(standardSteps());
    return manager;
}

QList<DuziveProcessManager::Step> DuziveProcessManager::standardSteps()
{
    return ServiceLifecycle::shutdownSteps();
}

DuziveProcessManager::DuziveProcessManager(QList<Step> steps) : m_steps(std::move(steps)) {}

void DuziveProcessManager::setAgent(AgentEngine* agent)
{
    m_agent = agent;
}

// Null once the engine is destroyed, so a step must test it before use.
AgentEngine* DuziveProcessManager::agent() const
{
    return m_agent.data();
}

void DuziveProcessManager::track(qint64 pid, const QString& label, bool forceKillOnQuit)
{
    // kill gives 0 and negative ids a wider meaning (0 is the caller's own process group), so such
    // an id must never reach the map.
    if (pid < 1)
        return;
    std::lock_guard guard(m_lock);
    m_tracked[pid] = TrackedProcess{pid, label, forceKillOnQuit};
}

void DuziveProcessManager::untrack(qint64 pid)
{
    std::lock_guard guard(m_lock);
    m_tracked.erase(pid);
}

QList<DuziveProcessManager::TrackedProcess> DuziveProcessManager::tracked() const
{
    std::lock_guard guard(m_lock);
    QList<TrackedProcess> list;
    for (const auto& [pid, entry] : m_tracked)
        list.append(entry);
    return list;
}

void DuziveProcessManager::shutdownAll(const QString& reason)
{
    // The first flag stops a step that ends up asking for the shutdown again; the second makes
    // later requests return at once. The quit paths can therefore all call this without agreeing
    // on who is first, and the logged reason is that of the first call.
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
    // The sandboxes commands left running end in the same grace (their keepers end all
    // they hold, and end anyway with the application).
    if (const int sandboxes = LingeringSandboxes::endAll(); sandboxes > 0)
        StudioLog::info(QStringLiteral("ProcessManager: ending %1 sandbox(es) left running").arg(sandboxes));
    // A copy, so the lock is not held through the sleep below and other threads can still track
    // and untrack.
    const QList<TrackedProcess> entries = tracked();
    for (const TrackedProcess& entry : entries) {
        if (!ProcessTable::isRunning(entry.pid))
            continue;
        StudioLog::info(QStringLiteral("ProcessManager: SIGTERM %1 pid %2").arg(entry.label).arg(entry.pid));
        processManagerSignal(entry.pid, SIGTERM);
    }
    // Slept in full even when no child is registered, since the sandboxes ended above share this
    // pause.
    std::this_thread::sleep_for(m_killGrace);
    for (const TrackedProcess& entry : entries) {
        // Asked again after the pause: a child that obeyed SIGTERM is skipped, and one registered
        // with forceKillOnQuit false is left at SIGTERM.
        if (!entry.forceKillOnQuit || !ProcessTable::isRunning(entry.pid))
            continue;
        StudioLog::info(QStringLiteral("ProcessManager: SIGKILL %1 pid %2").arg(entry.label).arg(entry.pid));
        processManagerSignal(entry.pid, SIGKILL);
    }
    std::lock_guard guard(m_lock);
    m_tracked.clear();
}

void DuziveProcessManager::terminateChildTree()
{
    const QList<qint64> children = processManagerDirectChildren();
    if (children.isEmpty())
        return;
    StudioLog::info(QStringLiteral("ProcessManager: terminating %1 child process(es) of DUZIVE").arg(children.size()));
    for (qint64 pid : children)
        processManagerSignal(pid, SIGTERM);
    std::this_thread::sleep_for(m_killGrace);
    // The children are listed again instead of reusing the first list: those that ended are gone
    // from it, and one started during the grace is caught too.
    for (qint64 pid : processManagerDirectChildren())
        processManagerSignal(pid, SIGKILL);
}

void DuziveProcessManager::terminateLocalOllamaIfStarted()
{
    const qint64 own = processManagerOwnPid();
    for (qint64 pid : ProcessTable::pidsWhoseCommandContains(QStringLiteral("ollama"))) {
        // An unknown parent (an empty optional) also compares unequal, so a server is signalled
        // only when it is provably the application's own child; one the user started is left
        // running.
        if (ProcessTable::parentPid(pid) != own)
            continue;
        StudioLog::info(QStringLiteral("ProcessManager: stopping child Ollama pid %1").arg(pid));
        processManagerSignal(pid, SIGTERM);
    }
}

// Walks up from the parent. With the application at 800, a process 900 whose parent is 850, itself
// a child of 800, tests 850 in generation 1 and 800 in generation 2, which gives true. Reaching id
// 1 or an unreadable parent gives false.
bool DuziveProcessManager::descendsFromApplication(qint64 pid) const
{
    const qint64 own = processManagerOwnPid();
    const std::optional<qint64> parent = ProcessTable::parentPid(pid);
    if (!parent || *parent <= 1)
        return false;
    qint64 ancestor = *parent;
    for (int generation = 1; generation <= kProcessManagerAncestorLimit; ++generation) {
        if (ancestor == own)
            return true;
        // The twelfth ancestor has been compared by now, so no further parent is looked up.
        if (generation == kProcessManagerAncestorLimit)
            break;
        const std::optional<qint64> next = ProcessTable::parentPid(ancestor);
        if (!next || *next < 2)
            return false;
        ancestor = *next;
    }
    return false;
}

void DuziveProcessManager::forceKillOrphanedDuziveProcesses()
{
    const qint64 own = processManagerOwnPid();
    QSet<qint64> killed;
    for (const QString& fragment : leftoverFragments()) {
        for (qint64 pid : ProcessTable::pidsWhoseCommandContains(fragment)) {
            // The fragments are broad and may match programs of the user, so descent from the
            // application decides. The set keeps a command such as "stable-diffusion-webui", which
            // holds two fragments, from being logged and killed twice.
            if (killed.contains(pid) || pid == own || !descendsFromApplication(pid))
                continue;
            StudioLog::info(QStringLiteral("ProcessManager: force kill orphan %1 pid %2").arg(fragment).arg(pid));
            processManagerSignal(pid, SIGKILL);
            killed.insert(pid);
        }
    }
}
