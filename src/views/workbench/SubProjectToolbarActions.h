#pragma once

#include "services/distribution/SubProjectDistributionActions.h"
#include "views/workbench/SubProjectContext.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

class SubProjectRunController;
class SubProjectStore;
class WindowsDeploymentService;
class WorkspaceStore;

// What the sub-project toolbar's buttons and menus do. Each action first works out the
// active project afresh (the context may be stale by the time it is pressed), then hands
// the work to the run controller, the distribution door or the Windows service, whose
// blocking parts run on the pool, and leaves its outcome in the store's run state and
// log. Nothing is serialised beyond the toolbar's disabled rules: two distribution
// actions may run at once, and the last to finish writes last. Main thread.
class SubProjectToolbarActions : public QObject {
    Q_OBJECT
public:
    using Distribution = SubProjectDistributionActions::Action;
    using Platform = SubProjectDistributionActions::Platform;

    using DistributionRunner = std::function<QCoro::Task<ToolResult>(Distribution, Platform, QString projectPath)>;

    struct Services {
        SubProjectStore* subProjects = nullptr;
        WorkspaceStore* workspace = nullptr;
        // None: the shared ones, looked up when used.
        SubProjectRunController* runController = nullptr;
        WindowsDeploymentService* windows = nullptr;
        // None: SubProjectDistributionActions::run.
        DistributionRunner distribution;
    };

    // `resolve` works out the current context (off the main thread).
    SubProjectToolbarActions(Services services, std::function<QCoro::Task<SubProjectContext>()> resolve,
                             QObject* parent = nullptr);

    QCoro::Task<> buildActive();
    QCoro::Task<> runActive();
    QCoro::Task<> stopActive();
    QCoro::Task<> distribute(Distribution action, Platform platform);
    QCoro::Task<> archiveActive(Platform platform) { return distribute(Distribution::archive, platform); }
    QCoro::Task<> validateActive(Platform platform) { return distribute(Distribution::validate, platform); }
    QCoro::Task<> uploadTestFlight(Platform platform) { return distribute(Distribution::uploadTestFlight, platform); }
    // "Build + package" (local build) or "Package existing stage/publish".
    QCoro::Task<> setupWindows(bool localBuild);
    // Writes the Windows port of the project the active path belongs to, then shows the
    // refreshed file tree in the sidebar. The run state is left as it is.
    QCoro::Task<> portToWindows();

    // The status line of a failed distribution action.
    static QString failureMessage(Distribution action);

Q_SIGNALS:
    // A port was written: the Windows test may answer differently now.
    void portWritten();

private:
    QCoro::Task<> buildOrRun(bool run);
    SubProjectRunController& runController() const;
    WindowsDeploymentService& windows() const;

    Services m_services;
    std::function<QCoro::Task<SubProjectContext>()> m_resolve;
};
