#pragma once

#include "platform/CancelToken.h"
#include "services/distribution/WindowsDeploymentService.h"

#include <QObject>

class WindowsPortRun;

// The Windows port service of the application: the generator, the scripts' build and
// setup and the one run, their blocking work moved onto the pool.
class LocalWindowsDeployment : public QObject, public WindowsDeploymentService {
    Q_OBJECT
public:
    explicit LocalWindowsDeployment(WindowsPortRun& run, QObject* parent = nullptr);
    ~LocalWindowsDeployment() override;

    QCoro::Task<QString> buildWindowsProject(QString projectPath) override;
    QCoro::Task<QString> buildWindowsSetup(QString projectPath, bool localBuild) override;
    QCoro::Task<QString> runWindowsProject(QString projectPath) override;
    QString stopWindowsRun() override;
    QString generatePort(const QString& projectPath) override;

private:
    WindowsPortRun& m_run;
    CancelToken m_cancel;
};
