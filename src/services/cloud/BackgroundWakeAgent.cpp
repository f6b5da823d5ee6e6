#include "services/cloud/BackgroundWakeAgent.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/DeviceIdentity.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "services/cloud/WakeAgentScript.h"
#include "services/foundation/DuziveInstallLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace BackgroundWakeAgent {

namespace {

QString installedBundlePath()
{
    DuziveInstallLayout::loadIfNeeded();
    if (const auto layout = DuziveInstallLayout::cached())
        return layout->appBundlePath;
    return PathText::join(DuziveInstallLayout::plainPath(QStringLiteral("~/DUZIVE")), QStringLiteral("DUZIVE.app"));
}

QString python()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    if (QFileInfo(system).isExecutable())
        return system;
    const QString found = Executables::find(QStringLiteral("python3"));
    return found.isEmpty() ? system : found;
}

bool holdsLineBreak(const QString& path)
{
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')) || path.contains(QChar(0));
}

void append(const QString& path, const QString& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text.toUtf8());
}

} // namespace

QByteArray configJson(const Inputs& inputs)
{
    const QJsonObject config{{QStringLiteral("machine_id"), inputs.machineId},
                             {QStringLiteral("app_bundle_path"), inputs.appBundlePath},
                             {QStringLiteral("api_bases"), QJsonArray::fromStringList(inputs.apiBases)}};
    return QJsonDocument(config).toJson(QJsonDocument::Indented);
}

QString failureLine(const QDateTime& when, int status)
{
    return QStringLiteral("[%1] launchctl bootstrap failed (exit %2)\n")
        .arg(when.toUTC().toString(Qt::ISODate))
        .arg(status);
}

Result sync(Inputs inputs, const CancelToken* cancel)
{
    Result result;
    // A line break would end the script's CONFIG line or a unit line early and let the
    // rest of the path be read as code or settings.
    if (holdsLineBreak(inputs.root) || holdsLineBreak(inputs.programName)) {
        result.refusal = QStringLiteral("the application-support path holds a line break");
        return result;
    }
    if (inputs.machineId.isNull())
        inputs.machineId = DeviceIdentity::machineId();
    if (inputs.appBundlePath.isEmpty())
        inputs.appBundlePath = installedBundlePath();
    QDir().mkpath(inputs.root);

    const QString scriptPath = PathText::join(inputs.root, QLatin1String(kScriptName));
    const QString configPath = PathText::join(inputs.root, QLatin1String(kConfigName));
    const QString errorLog = PathText::join(inputs.root, QLatin1String(kErrorLogName));

    // Write errors leave the files as they were; the agent's load still runs and shows
    // what is missing in the error log.
    (void)AtomicFileWriter::write(configPath, configJson(inputs));
    (void)AtomicFileWriter::write(scriptPath, WakeAgentScript::text(configPath, inputs.programName).toUtf8());
    QFile::setPermissions(scriptPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther);
    result.written = true;

    LoginAgent::Agent agent;
    agent.name = QLatin1String(kAgentName);
    agent.description = QStringLiteral("DUZIVE wake agent");
    agent.command = {python(), scriptPath};
    agent.outputLog = PathText::join(inputs.root, QLatin1String(kLogName));
    agent.errorLog = errorLog;
    result.agent = LoginAgent::install(agent, cancel);
    if (result.agent.route == LoginAgent::Route::SystemdUnit && result.agent.loadStatus != 0)
        append(errorLog, failureLine(Clock::shared().now(), result.agent.loadStatus));
    return result;
}

bool isInstalled(const QString& root)
{
    return LoginAgent::isInstalled(QLatin1String(kAgentName))
        || QFile::exists(PathText::join(root, QLatin1String(kScriptName)))
        || QFile::exists(PathText::join(root, QLatin1String(kConfigName)));
}

bool remove(const QString& root, const CancelToken* cancel)
{
    const bool unloaded = LoginAgent::uninstall(QLatin1String(kAgentName), cancel);
    QFile::remove(PathText::join(root, QLatin1String(kScriptName)));
    QFile::remove(PathText::join(root, QLatin1String(kConfigName)));
    return unloaded && !isInstalled(root);
}

} // namespace BackgroundWakeAgent
