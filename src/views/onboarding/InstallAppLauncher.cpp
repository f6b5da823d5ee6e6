#include "views/onboarding/InstallAppLauncher.h"

#include "platform/PathText.h"
#include "platform/ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace InstallAppLauncher {

bool launch(const QString& appBundlePath)
{
    const QString program =
        PathText::join(appBundlePath, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFileInfo(program).isExecutable())
        return false;
    // Detached: the copy is the application itself and must outlive this process, which
    // ends right after starting it.
    ProcessRunner::Options options;
    options.executable = program;
    options.workingDirectory = QDir::homePath();
    return ProcessRunner::startDetached(options).pid >= 0;
}

} // namespace InstallAppLauncher
