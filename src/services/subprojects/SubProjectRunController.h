#pragma once

#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class SubProjectStore;
class WindowsDeploymentService;

// Builds, runs and stops a sub-project for the canvas's toolbar. An Apple project is
// built by the project builder, its best built bundle is found in the project's build
// folder, Xcode's DerivedData or the folder itself, and the bundle's executable is
// started as an application of its own; a Windows port goes through the Windows
// deployment service. Every operation leaves its state and output in the sub-project
// store, which the toolbar shows, and returns a status text. Lives on the main thread.
class SubProjectRunController : public QObject {
    Q_OBJECT

public:
    // The store and the service must outlive the controller.
    SubProjectRunController(SubProjectStore& store, WindowsDeploymentService& windows, QObject* parent = nullptr);
    // Ends a build still running; a launched application keeps running.
    ~SubProjectRunController() override;

    // Over the shared sub-project store and Windows service.
    static SubProjectRunController& shared();

    // The builder's output; the state is failed "Build failed" when it reports an error.
    QCoro::Task<QString> build(QString projectPath);
    // Builds, then launches the best built bundle in place of the one launched before:
    // the build output with "▶ Launched <bundle>" or the reason nothing was launched.
    QCoro::Task<QString> run(QString projectPath);
    // Asks the launched application to end (without waiting), stops a Windows run and
    // leaves the state idle.
    void stop();

    QCoro::Task<QString> buildWindows(QString projectPath);
    QCoro::Task<QString> runWindows(QString projectPath);
    QCoro::Task<QString> buildWindowsInstaller(QString projectPath, bool localBuild);

    // The process id of the application run() launched; none before and after stop().
    std::optional<qint64> runningApp() const { return m_runningApp; }

    // ---- locating the built bundle (SubProjectRunControllerLocate.cpp) ----------------

    // The best-ranked bundle for the normalised project folder, or none when no bundle
    // scores at least 1.
    static std::optional<QString> locateBuiltApp(const QString& projectDir);
    // How well a bundle path fits the project: its place, configuration and platform,
    // the project's path hints, and the name candidates, earlier ones weighing more.
    static int rank(const QString& appPath, const QStringList& candidates, const QString& projectDir);
    // The names a built bundle of the project may carry, most telling first.
    static QStringList appNameCandidates(const QString& projectDir);
    // The file that starts a bundle: Contents/MacOS/<bundle name>, else the one its
    // Info.plist names, else the only executable file there; none when nothing runnable.
    static std::optional<QString> bundleExecutable(const QString& bundlePath);

private:
    // Runs one Windows operation: building on entry, then the service's text decides.
    enum class WindowsOperation { build, run, installer };
    QCoro::Task<QString> windowsOperation(WindowsOperation operation, QString projectPath, bool localBuild);

    SubProjectStore& m_store;
    WindowsDeploymentService& m_windows;
    CancelToken m_cancel;
    std::optional<qint64> m_runningApp;
};
