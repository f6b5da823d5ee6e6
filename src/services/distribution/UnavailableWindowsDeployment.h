#pragma once

#include "services/distribution/WindowsDeploymentService.h"

// The Windows service of a build without the Windows tools: every operation says so,
// and there is never a run to stop.
class UnavailableWindowsDeployment : public WindowsDeploymentService {
public:
    static QString unavailableText();

    QCoro::Task<QString> buildWindowsProject(QString projectPath) override;
    QCoro::Task<QString> buildWindowsSetup(QString projectPath, bool localBuild) override;
    QCoro::Task<QString> runWindowsProject(QString projectPath) override;
    QString stopWindowsRun() override;
    QString generatePort(const QString& projectPath) override;
};
