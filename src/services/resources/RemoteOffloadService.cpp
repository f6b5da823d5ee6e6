#include "services/resources/RemoteOffloadService.h"

#include "platform/RunBlocking.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/resources/RemoteShell.h"
#include "services/resources/ResourceSettings.h"
#include "services/resources/StabilityLogStore.h"
#include "services/tools/ToolDispatcher.h"
#include "services/tools/ToolRegistry.h"

#include <QFileInfo>
#include <QStringList>

namespace RemoteOffloadService {

namespace {

const QString kFallbackToHome = QStringLiteral(" 2>/dev/null || cd ~; ");

bool containsAny(const QString& text, const QStringList& words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString& word) { return text.contains(word); });
}

// A text argument only: any other type counts as missing.
std::optional<QString> textArg(const ToolExecutor::ToolArgs& args, const QString& key)
{
    const auto found = args.constFind(key);
    if (found == args.constEnd() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

QString nonEmptyTextArg(const ToolExecutor::ToolArgs& args, const QString& key)
{
    return textArg(args, key).value_or(QString());
}

// "cd <folder> 2>/dev/null || cd ~; ": a missing folder falls back to the remote home.
QString enter(const QString& remoteFolder)
{
    return QStringLiteral("cd ") + Shell::quote(remoteFolder) + kFallbackToHome;
}

QString remoteHome()
{
    const QString home = ResourceSettings::remoteHomeFolder.value().trimmed();
    // Without one, paths are relative to where ssh starts: the account's home.
    return home.isEmpty() ? QStringLiteral(".") : home;
}

// How the tool answering to `name` may run on another machine; never for an unknown name.
ToolOffload offloadOf(const QString& name)
{
    const std::optional<ToolSpec> tool = ToolRegistry::shared().tool(name);
    return tool ? tool->offload : ToolOffload::never;
}

QString buildFolder(const ToolExecutor::ToolArgs& args, const std::optional<QString>& projectRoot)
{
    QString folder = nonEmptyTextArg(args, QStringLiteral("path"));
    if (folder.isEmpty())
        folder = projectRoot.value_or(QString());
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    return mapToRemotePath(folder);
}

} // namespace

bool shouldAttemptOffload(const std::optional<QString>& prompt, const ResourceStabilityMonitor::Snapshot& latest)
{
    if (prompt)
        return true;
    if (ResourceSettings::preferRemoteOffload.value())
        return true;
    switch (latest.pressure) {
    case MemoryPressure::Critical:
        return true;
    case MemoryPressure::Warning:
        return latest.preferRemote;
    case MemoryPressure::Normal:
        return false;
    }
    return false;
}

bool isLocalOnlyCommand(const QString& command)
{
    static const QStringList words{QStringLiteral("xcodebuild"), QStringLiteral("open -a"),
                                   QStringLiteral("open /applications"), QStringLiteral("nsworkspace"),
                                   QStringLiteral("codesign")};
    return containsAny(command.toLower(), words);
}

bool isAppleProjectType(const QString& type)
{
    static const QStringList words{QStringLiteral("apple"), QStringLiteral("swift"), QStringLiteral("ios"),
                                   QStringLiteral("mac"), QStringLiteral("xcode")};
    return containsAny(type.toLower(), words);
}

bool isHeavyTool(const QString& name, const ToolExecutor::ToolArgs& args)
{
    switch (offloadOf(name)) {
    case ToolOffload::never:
        return false;
    case ToolOffload::projectBuild:
        return !isAppleProjectType(nonEmptyTextArg(args, QStringLiteral("project_type")).toLower());
    case ToolOffload::gameBuild:
        return true;
    case ToolOffload::command:
        break;
    }
    const QString command = nonEmptyTextArg(args, QStringLiteral("command")).toLower();
    if (isLocalOnlyCommand(command))
        return false;
    static const QStringList heavyWords{
        QStringLiteral("npm"),      QStringLiteral("docker"),  QStringLiteral("pip install"), QStringLiteral("cargo build"),
        QStringLiteral("cmake"),    QStringLiteral("make "),   QStringLiteral("wget"),        QStringLiteral("research"),
        QStringLiteral("deploy"),   QStringLiteral("rsync"),   QStringLiteral("git clone"),   QStringLiteral("ollama"),
    };
    return containsAny(command, heavyWords);
}

QString mapToRemotePath(const QString& path)
{
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (normalized.isEmpty())
        return remoteHome();
    if (normalized.contains(QLatin1String("/Projects/")) || normalized.contains(QLatin1String("/Desktop/")))
        return remoteHome() + QLatin1Char('/') + QFileInfo(normalized).fileName();
    return normalized;
}

QString remoteBuildScript(const QString& type, const QString& remotePath)
{
    const QString lower = type.toLower();
    QString tail;
    if (lower == QLatin1String("python_server") || lower == QLatin1String("fastapi") || lower == QLatin1String("python"))
        tail = QStringLiteral("python3 -m venv .venv 2>/dev/null; source .venv/bin/activate 2>/dev/null; pip install -q -r "
                              "requirements.txt 2>&1; python3 -c 'import app.main' 2>&1 || python3 -m py_compile "
                              "app/main.py 2>&1");
    else if (lower == QLatin1String("cpp_app") || lower == QLatin1String("cpp") || lower == QLatin1String("c++"))
        tail = QStringLiteral("cmake -B build -S . 2>&1 && cmake --build build 2>&1 | tail -30");
    else if (lower == QLatin1String("node") || lower == QLatin1String("react") || lower == QLatin1String("next"))
        tail = QStringLiteral("npm ci 2>&1 || npm install 2>&1; npm run build 2>&1 | tail -40");
    else
        tail = QStringLiteral("bash build.sh 2>&1 || make 2>&1");
    return enter(remotePath) + tail;
}

std::optional<QString> remoteCommand(const QString& name, const ToolExecutor::ToolArgs& args,
                                     const std::optional<QString>& projectRoot)
{
    switch (offloadOf(name)) {
    case ToolOffload::never:
        return std::nullopt;
    case ToolOffload::command: {
        QString folder = nonEmptyTextArg(args, QStringLiteral("cwd"));
        if (folder.isEmpty())
            folder = projectRoot.value_or(QString());
        return enter(mapToRemotePath(folder)) + nonEmptyTextArg(args, QStringLiteral("command"));
    }
    case ToolOffload::gameBuild:
        return enter(buildFolder(args, projectRoot)) + QStringLiteral("bash build.sh 2>&1 || make 2>&1");
    case ToolOffload::projectBuild: {
        const QString type = textArg(args, QStringLiteral("project_type")).value_or(QStringLiteral("python_server")).toLower();
        if (isAppleProjectType(type))
            return std::nullopt;
        return remoteBuildScript(type, buildFolder(args, projectRoot));
    }
    }
    return std::nullopt;
}

QString banner(const QString& host)
{
    return QStringLiteral("☁️ Heavy step on ") + host + QStringLiteral(" — keeping ")
           + PlatformWords::thisMachine() + QStringLiteral(" responsive");
}

std::optional<ToolResult> runRemotely(const RemoteRun& run, const CancelToken* cancel)
{
    const auto audit = [&](bool success) {
        if (!run.auditedTool.isEmpty())
            TaskAuditLog::record(run.auditedTool, Text::prefix(SecretRedactor::redact(run.gatedCommand), 120),
                                 run.projectRoot, success);
    };
    // A remote run is no way around the gate: the same refusal or question as here. The
    // model's command is rated as written, without the folder change put in front of it.
    if (auto refusal = SafetyGate::gateTerminal(run.gatedCommand, run.projectRoot, false, cancel)) {
        audit(false);
        return ToolResult::refusedBy(ToolRefusal::safetyGate, std::move(*refusal));
    }
    const SSHHostRegistry::ResolvedTarget target = SSHHostRegistry::resolve(run.host);
    const QString output =
        RemoteShell::run(target.host, target.user, run.command, target.identityFile, target.password, cancel);
    // A changed host key is shown, never worked around by running here instead.
    if (!RemoteShell::isHostKeyRefusal(output) && RemoteShell::isConnectionFailure(output)) {
        StudioLog::warn(QStringLiteral("Remote offload: ") + run.host
                        + QStringLiteral(" not reachable; running the step here instead"));
        return std::nullopt;
    }
    // The runner answers in the shell runner's form: its own failures (it refused the
    // target, ssh would not start, a cancel or a time-out) begin "Error"; a command that
    // ran, whatever its status, is a call that did what it was asked, as it is here.
    const bool ran = !output.startsWith(QLatin1String("Error"));
    audit(ran);
    return ToolResult{ran, banner(run.host) + QLatin1Char('\n') + output, {}};
}

namespace {

// Everything the remote run needs, decided on the main thread; none when the call stays
// here. Kept out of the coroutine, whose frame should hold only plain locals.
std::optional<RemoteRun> planRemoteRun(const QString& name, const ToolExecutor::ToolArgs& args,
                                       const std::optional<QString>& projectRoot, const std::optional<QString>& prompt)
{
    ResourceStabilityMonitor& monitor = ResourceStabilityMonitor::shared();
    if (!shouldAttemptOffload(prompt, monitor.latest()) || !isHeavyTool(name, args))
        return std::nullopt;
    const QString host = monitor.bestRemoteHost();
    if (!RemoteShell::isConfigured(host))
        return std::nullopt;
    const std::optional<QString> command = remoteCommand(name, args, projectRoot);
    if (!command)
        return std::nullopt;
    RemoteRun run;
    run.host = host;
    run.command = *command;
    const bool modelsCommand = offloadOf(name) == ToolOffload::command;
    run.auditedTool = modelsCommand ? ToolExecutor::mainToolName(name).value_or(name) : QString();
    run.gatedCommand = modelsCommand ? nonEmptyTextArg(args, QStringLiteral("command")) : *command;
    run.projectRoot = projectRoot;
    return run;
}

} // namespace

QCoro::Task<std::optional<ToolResult>> tryOffload(QString name, ToolExecutor::ToolArgs args,
                                                  std::optional<QString> projectRoot, std::optional<QString> prompt,
                                                  CancelToken cancel)
{
    const std::optional<RemoteRun> run = planRemoteRun(name, args, projectRoot, prompt);
    if (!run)
        co_return std::nullopt;
    // The closure holds a plain pointer into this frame, which outlives the blocking call:
    // g++ 12 destroys copied captures of a closure passed into a coroutine twice.
    const RemoteRun* planned = &*run;
    std::optional<ToolResult> result = co_await runBlocking(
        &ResourceStabilityMonitor::shared(), [planned](const CancelToken& token) { return runRemotely(*planned, &token); },
        cancel);
    co_return result;
}

void confirmUserOffload()
{
    ResourceSettings::preferRemoteOffload.set(true);
    QMetaObject::invokeMethod(&GPUIdleCoordinator::shared(), [] { GPUIdleCoordinator::shared().enterQuietNow(); },
                              Qt::QueuedConnection);
    StabilityLogStore::recordLater({{QStringLiteral("offload_confirmed"), QStringLiteral("user confirmed remote offload"),
                                     MemoryPressures::toRaw(ResourceStabilityMonitor::shared().latest().pressure)}});
}

} // namespace RemoteOffloadService
