/*
 * Turns toolbar presses into coroutines that first await the resolver for a fresh context, then
 * check that this object still exists before using its members. All but stopping also end quietly
 * when no project is active. Building, running and stopping then take different paths for Windows
 * projects and the others, while distribution reports its progress and result through the store's
 * run state and log.
 */
#include "views/workbench/SubProjectToolbarActions.h"

#include "platform/RunBlocking.h"
#include "services/subprojects/SubProjectRunController.h"
#include "services/distribution/WindowsPortContext.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceStore.h"

#include <QPointer>

// The service pointers are copied, not owned, and must stay valid while actions run. subProjects
// and workspace have no shared fallback, so they must be set.
SubProjectToolbarActions::SubProjectToolbarActions(Services services,
                                                   std::function<QCoro::Task<SubProjectContext>()> resolve,
                                                   QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_resolve(std::move(resolve))
{
}

SubProjectRunController& SubProjectToolbarActions::runController() const
{
    return m_services.runController ? *m_services.runController : SubProjectRunController::shared();
}

WindowsDeploymentService& SubProjectToolbarActions::windows() const
{
    return m_services.windows ? *m_services.windows : WindowsDeploymentService::shared();
}

// The switch has no default, which lets a compiler warn when a new action lacks a message; the
// final return covers values outside the enum.
QString SubProjectToolbarActions::failureMessage(Distribution action)
{
    switch (action) {
    case Distribution::archive:
        return QStringLiteral("Archive failed");
    case Distribution::validate:
        return QStringLiteral("Validation failed");
    case Distribution::uploadTestFlight:
        return QStringLiteral("Upload failed");
    }
    return {};
}

QCoro::Task<> SubProjectToolbarActions::buildActive()
{
    co_await buildOrRun(false);
}

QCoro::Task<> SubProjectToolbarActions::runActive()
{
    co_await buildOrRun(true);
}

QCoro::Task<> SubProjectToolbarActions::buildOrRun(bool run)
{
    QPointer<SubProjectToolbarActions> self(this);
    const SubProjectContext context = co_await m_resolve();
    if (!self || !context.activeProjectPath)
        co_return;
    // Fetched before the second wait, so that writing the log afterwards does not go through this
    // object.
    SubProjectRunController& controller = runController();
    SubProjectStore& store = *m_services.subProjects;
    const QString path = *context.activeProjectPath;
    if (context.isWindowsProject) {
        // The controller keeps the state and the log of a Windows operation itself.
        QCoro::Task<QString> windowsWork = run ? controller.runWindows(path) : controller.buildWindows(path);
        (void)co_await std::move(windowsWork);
        co_return;
    }
    QCoro::Task<QString> appleWork = run ? controller.run(path) : controller.build(path);
    const QString text = co_await std::move(appleWork);
    // Only the log is written here; the run state is not set by this method.
    store.setRunLog(text);
}

QCoro::Task<> SubProjectToolbarActions::stopActive()
{
    QPointer<SubProjectToolbarActions> self(this);
    const SubProjectContext context = co_await m_resolve();
    if (!self)
        co_return;
    // No active project is no reason to give up here: a run started earlier must still be
    // stoppable, so it goes to the controller.
    if (!context.activeProjectPath || !context.isWindowsProject) {
        runController().stop();
        co_return;
    }
    SubProjectStore& store = *m_services.subProjects;
    // The service's answer to the stop becomes the log, and the state returns to idle whatever the
    // answer says.
    store.setRunLog(windows().stopWindowsRun());
    store.setRunState(SubProjectRunState::idle());
}

QCoro::Task<> SubProjectToolbarActions::distribute(Distribution action, Platform platform)
{
    QPointer<SubProjectToolbarActions> self(this);
    const SubProjectContext context = co_await m_resolve();
    if (!self || !context.activeProjectPath)
        co_return;
    SubProjectStore& store = *m_services.subProjects;
    // Set before the work starts, so that the state shows as building for as long as it is
    // awaited.
    store.setRunState(SubProjectRunState::building());
    // A copy held by the coroutine itself, so the function being awaited outlives this object if
    // need be.
    const DistributionRunner runner
        = m_services.distribution ? m_services.distribution : DistributionRunner(SubProjectDistributionActions::run);
    const QString path = *context.activeProjectPath;
    QCoro::Task<ToolResult> pending = runner(action, platform, path);
    const ToolResult report = co_await std::move(pending);
    store.setRunLog(report.text);
    // The log gets the full report either way; the state carries only a short line. A failed
    // upload leaves "Upload failed" there and the details in the log.
    if (report.ok)
        store.setRunState(SubProjectRunState::idle());
    else
        store.setRunState(SubProjectRunState::failed(failureMessage(action)));
}

// Leaves the store alone and drops the controller's result.
QCoro::Task<> SubProjectToolbarActions::setupWindows(bool localBuild)
{
    QPointer<SubProjectToolbarActions> self(this);
    const SubProjectContext context = co_await m_resolve();
    if (!self || !context.activeProjectPath)
        co_return;
    (void)co_await runController().buildWindowsInstaller(*context.activeProjectPath, localBuild);
}

QCoro::Task<> SubProjectToolbarActions::portToWindows()
{
    QPointer<SubProjectToolbarActions> self(this);
    const SubProjectContext context = co_await m_resolve();
    if (!self || !context.activeProjectPath)
        co_return;
    const QString project = WindowsPortContext::projectPathOf(*context.activeProjectPath);
    // The pool's function captures the service and the path instead of this object, so the worker
    // thread never reads its members.
    WindowsDeploymentService* service = &windows();
    // Writes a whole project and its documentation: on the pool.
    auto generate = [service, project] { return service->generatePort(project); };
    const QString report = co_await runBlocking(this, std::move(generate));
    SubProjectStore& store = *m_services.subProjects;
    WorkspaceStore& workspace = *m_services.workspace;
    store.setRunLog(report);
    // Sent before the tree is reloaded and the files panel chosen, so directly connected listeners
    // react first.
    Q_EMIT portWritten();
    (void)workspace.reloadTree();
    workspace.selectPanel(SidebarPanel::files);
}
