#include "views/app/InstallAppLauncher.h"

#include "platform/PathText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace InstallAppLauncher {

bool launch(const QString& appBundlePath)
{
    const QString program =
        PathText::join(appBundlePath, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFileInfo(program).isExecutable())
        return false;
    // Detached, not through the process runner: the copy is the application itself and
    // must outlive this process, which ends right after starting it.
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace InstallAppLauncher
