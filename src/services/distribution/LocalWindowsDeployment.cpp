/*
 * Runs the Windows port's build, setup and start on workers and hands back just the text of each
 * result. Those three operations share one cancel token, which the destructor triggers; stopping a
 * run and generating a port are plain calls on the caller's thread.
 */
#include "services/distribution/LocalWindowsDeployment.h"

#include "platform/RunBlocking.h"
#include "services/distribution/WindowsPortBuild.h"
#include "services/distribution/WindowsPortGenerator.h"
#include "services/distribution/WindowsPortRun.h"

LocalWindowsDeployment::LocalWindowsDeployment(WindowsPortRun& run, QObject* parent) : QObject(parent), m_run(run) {}

LocalWindowsDeployment::~LocalWindowsDeployment()
{
    // Asks work still running to stop, since its result has nobody left to receive it.
    m_cancel.cancel();
}

QCoro::Task<QString> LocalWindowsDeployment::buildWindowsProject(QString projectPath)
{
    // The path is captured by value, so the worker does not depend on this object.
    auto build = [projectPath](const CancelToken& cancel) { return WindowsPortBuild::build(projectPath, &cancel).text; };
    const QString text = co_await runBlocking(this, std::move(build), m_cancel);
    co_return text;
}

QCoro::Task<QString> LocalWindowsDeployment::buildWindowsSetup(QString projectPath, bool localBuild)
{
    auto setup = [projectPath, localBuild](const CancelToken& cancel) {
        return WindowsPortBuild::buildSetup(projectPath, localBuild, &cancel).text;
    };
    const QString text = co_await runBlocking(this, std::move(setup), m_cancel);
    co_return text;
}

QCoro::Task<QString> LocalWindowsDeployment::runWindowsProject(QString projectPath)
{
    // Copying the pointer keeps `this` out of the lambda. The run object itself is held by
    // reference and has to outlive the worker's use of it.
    WindowsPortRun* const run = &m_run;
    auto start = [run, projectPath](const CancelToken& cancel) { return run->start(projectPath, &cancel).text; };
    const QString text = co_await runBlocking(this, std::move(start), m_cancel);
    co_return text;
}

QString LocalWindowsDeployment::stopWindowsRun()
{
    return m_run.stop();
}

QString LocalWindowsDeployment::generatePort(const QString& projectPath)
{
    return WindowsPortGenerator::generatePort(projectPath).text;
}
