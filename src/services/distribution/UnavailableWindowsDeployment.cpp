/*
 * Answers each operation at once with a fixed text, ignoring its arguments and touching neither
 * disk nor processes.
 */
#include "services/distribution/UnavailableWindowsDeployment.h"

QString UnavailableWindowsDeployment::unavailableText()
{
    return QStringLiteral("❌ Windows tools are not available in this build yet.");
}

QCoro::Task<QString> UnavailableWindowsDeployment::buildWindowsProject(QString)
{
    // The co_return makes this a coroutine, so a caller awaits the refusal just as it would a real
    // build's answer.
    co_return unavailableText();
}

QCoro::Task<QString> UnavailableWindowsDeployment::buildWindowsSetup(QString, bool)
{
    co_return unavailableText();
}

QCoro::Task<QString> UnavailableWindowsDeployment::runWindowsProject(QString)
{
    co_return unavailableText();
}

QString UnavailableWindowsDeployment::stopWindowsRun()
{
    return QStringLiteral("ℹ️ No active Windows run process.");
}

QString UnavailableWindowsDeployment::generatePort(const QString&)
{
    return unavailableText();
}
