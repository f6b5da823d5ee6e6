#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Builds, runs and packages the Windows port of a project. The sub-project toolbar
// reads only the leading mark of each answer: "✅" finished, "▶" (or "started") running,
// anything else failed.
class WindowsDeploymentService {
public:
    virtual ~WindowsDeploymentService() = default;

    // "✅ Windows build succeeded…" or a failure text.
    virtual QCoro::Task<QString> buildWindowsProject(QString projectPath) = 0;
    // Packages the port's installer, building its output first when `localBuild`:
    // "✅ Windows installer build succeeded…" or a failure text.
    virtual QCoro::Task<QString> buildWindowsSetup(QString projectPath, bool localBuild) = 0;
    // Starts the port's run script (one run at a time): "▶ Windows run started." or a
    // failure or refusal text.
    virtual QCoro::Task<QString> runWindowsProject(QString projectPath) = 0;
    // Ends the running port without waiting: "⏹️ Windows run stopped." or
    // "ℹ️ No active Windows run process.".
    virtual QString stopWindowsRun() = 0;
    // Writes the Windows port of a project into its "Windows" folder (solution, project,
    // pages, build, run and setup scripts including "build_windows.sh") and returns a
    // report text. Blocking (writes files): not on the main thread.
    virtual QString generatePort(const QString& projectPath) = 0;

    // Whether a project has a Windows side: a declared kind (a sub-project's recorded
    // type) naming Windows, WinUI, MAUI or .NET, or a port folder in or beside it.
    // Blocking when it has to look (runs `find`): not on the main thread.
    static bool isWindowsProject(const QString& projectPath, const std::optional<QString>& declaredType = std::nullopt);

    // The application's service: the one registered in the ServiceRegistry (tests register
    // doubles), else the build's own.
    static WindowsDeploymentService& shared();
};
