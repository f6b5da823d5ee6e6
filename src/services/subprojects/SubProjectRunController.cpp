/*
 * Runs sub-project builds and launches as coroutines that push each outcome into the shared store
 * and also return it as text. Success or failure is read out of the tools' output text, not from
 * an exit code. On the Apple path, run() awaits build(), looks for a bundle, calls stop() to clear
 * the previous launch and then starts the new process. The three Windows entry points share
 * windowsOperation(), which maps the service's reply to a store state.
 */
#include "services/subprojects/SubProjectRunController.h"

#include "platform/PathText.h"
#include "platform/ProcessRunner.h"
#include "platform/RunBlocking.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/SubProjectStore.h"
#include "services/tools/ShellRunner.h"

#include <QCoreApplication>

namespace {

// Matched with its exact case by both build() and run(), so the two agree on what counts as a
// failed build.
const QLatin1String kRunBuildFailedMarker("** BUILD FAILED **");

// What starting a bundle came to: the process id, or why there is none.
ProcessRunner::Detached runLaunchBundle(const QString& bundle)
{
    // The executable is looked up before anything starts. Without one, the result carries pid -1
    // and a reason, which run() handles through the same pid check as a failed start.
    const std::optional<QString> executable = SubProjectRunController::bundleExecutable(bundle);
    if (!executable)
        return {-1, QStringLiteral("no runnable executable in ") + PathText::join(bundle, QStringLiteral("Contents/MacOS"))};
    ProcessRunner::Options options;
    options.executable = *executable;
    // The bundle is the project's build, which the agent writes: it runs in the sandbox.
    return ToolExecutor::startDetachedWhereAgentWrites(options);
}

} // namespace

SubProjectRunController::SubProjectRunController(SubProjectStore& store, WindowsDeploymentService& windows,
                                                 QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_windows(windows)
{
}

SubProjectRunController::~SubProjectRunController()
{
    // Signals the token that build() hands to the project builder. m_runningApp is left alone, so
    // a launched application survives the controller.
    m_cancel.cancel();
}

SubProjectRunController& SubProjectRunController::shared()
{
    // Created on the first call, which may come from any thread, and then moved to the
    // application's thread. It has no parent, because Qt refuses to move an object that has one.
    static SubProjectRunController* controller = [] {
        auto* created = new SubProjectRunController(SubProjectStore::shared(), WindowsDeploymentService::shared());
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *controller;
}

// The path is taken by value, since the coroutine may outlast the caller's string while it is
// suspended.
QCoro::Task<QString> SubProjectRunController::build(QString projectPath)
{
    m_store.setRunState(SubProjectRunState::building());
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    // Captures a copy of the folder and no `this`, so the blocking work touches no controller
    // state.
    auto builder = [folder](const CancelToken& cancel) {
        return ProjectScaffolder::build(QStringLiteral("apple_app"), folder, &cancel).text;
    };
    const QString text = co_await runBlocking(this, std::move(builder), m_cancel);
    m_store.setRunLog(text);
    // A compiler's "error:" line marks the build failed even when xcodebuild carried on.
    if (text.toLower().contains(QLatin1String("error:")) || text.contains(kRunBuildFailedMarker))
        m_store.setRunState(SubProjectRunState::failed(QStringLiteral("Build failed")));
    else
        m_store.setRunState(SubProjectRunState::idle());
    co_return text;
}

QCoro::Task<QString> SubProjectRunController::run(QString projectPath)
{
    const QString text = co_await build(projectPath);
    // Only the marker ends the run here. Output with just an "error:" line goes on to the bundle
    // search, although build() has set the state to failed.
    if (text.contains(kRunBuildFailedMarker))
        co_return text;

    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    auto locate = [folder] { return locateBuiltApp(folder); };
    const std::optional<QString> bundle = co_await runBlocking(this, std::move(locate), m_cancel);
    if (!bundle) {
        m_store.setRunState(SubProjectRunState::failed(QStringLiteral("No .app found after build")));
        co_return text + QStringLiteral("\n\nError: built .app not found — run bash build.sh manually.");
    }

    // Placed after the search, so a failed build or a missing bundle leaves the earlier
    // application running. It also sets the state to idle, so it has to come before the running
    // state below.
    stop();
    const QString app = *bundle;
    auto launch = [app] { return runLaunchBundle(app); };
    const ProcessRunner::Detached started = co_await runBlocking(this, std::move(launch), m_cancel);
    if (started.pid <= 0) {
        m_store.setRunState(SubProjectRunState::failed(started.error));
        co_return text + QStringLiteral("\n\nLaunch error: ") + started.error;
    }
    m_runningApp = started.pid;
    m_store.setRunState(SubProjectRunState::running());
    co_return text + QStringLiteral("\n\n▶ Launched ") + PathText::lastComponent(app);
}

void SubProjectRunController::stop()
{
    // The id is forgotten once the request is sent, so a second stop() can't signal an unrelated
    // process that was later given the same id.
    if (m_runningApp) {
        ProcessRunner::terminateDetached(*m_runningApp);
        m_runningApp.reset();
    }
    m_windows.stopWindowsRun();
    m_store.setRunState(SubProjectRunState::idle());
}

QCoro::Task<QString> SubProjectRunController::buildWindows(QString projectPath)
{
    const QString text = co_await windowsOperation(WindowsOperation::build, projectPath, false);
    co_return text;
}

QCoro::Task<QString> SubProjectRunController::runWindows(QString projectPath)
{
    const QString text = co_await windowsOperation(WindowsOperation::run, projectPath, false);
    co_return text;
}

QCoro::Task<QString> SubProjectRunController::buildWindowsInstaller(QString projectPath, bool localBuild)
{
    const QString text = co_await windowsOperation(WindowsOperation::installer, projectPath, localBuild);
    co_return text;
}

QCoro::Task<QString> SubProjectRunController::windowsOperation(WindowsOperation operation, QString projectPath,
                                                               bool localBuild)
{
    // The controller may be destroyed while the service works. The guarded pointer then turns
    // null, and the check after the switch returns the text without touching any member.
    const QPointer<SubProjectRunController> self(this);
    m_store.setRunState(SubProjectRunState::building());
    QString text;
    QString failure;
    switch (operation) {
    case WindowsOperation::build:
        text = co_await m_windows.buildWindowsProject(projectPath);
        failure = QStringLiteral("Windows build failed");
        break;
    case WindowsOperation::run:
        text = co_await m_windows.runWindowsProject(projectPath);
        failure = QStringLiteral("Windows run failed");
        break;
    case WindowsOperation::installer:
        // Only the installer reads localBuild; the build and run entry points pass false.
        text = co_await m_windows.buildWindowsSetup(projectPath, localBuild);
        failure = QStringLiteral("Installer build failed");
        break;
    }
    if (!self)
        co_return text;
    m_store.setRunLog(text);
    // Only a run can end in the running state. A run reply of "App Started" matches after
    // lower-casing, while the same words from a build don't count. Replies opening with the check
    // mark give idle, and anything else, even an empty text, gives failed with the operation's own
    // message.
    const bool started = operation == WindowsOperation::run
        && (text.startsWith(QStringLiteral("▶")) || text.toLower().contains(QLatin1String("started")));
    if (started)
        m_store.setRunState(SubProjectRunState::running());
    else if (text.startsWith(QStringLiteral("✅")))
        m_store.setRunState(SubProjectRunState::idle());
    else
        m_store.setRunState(SubProjectRunState::failed(failure));
    co_return text;
}
