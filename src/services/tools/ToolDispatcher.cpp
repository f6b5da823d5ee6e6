#include "services/tools/ToolDispatcher.h"

#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioSettings.h"
#include "services/foundation/RunProjectFolder.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/CloudFirstPolicy.h"
#include "services/tools/LocalPathAddress.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/ToolRemoteConfirmation.h"

namespace ToolExecutor {

namespace {

const QString kPath = QStringLiteral("path");

// Whether the tool's "path" names a file or folder on this machine: the file tools,
// listings and searches. A remote tool's path is the other host's business.
bool takesLocalPath(const ToolSpec& declared)
{
    switch (declared.guard) {
    case ToolGuard::writeFile:
    case ToolGuard::createFolder:
    case ToolGuard::deletePath:
        return true;
    default:
        break;
    }
    switch (declared.kind) {
    case ToolKind::read:
    case ToolKind::fileEdit:
    case ToolKind::fileWrite:
    case ToolKind::createFolder:
    case ToolKind::listing:
    case ToolKind::contentSearch:
    case ToolKind::nameSearch:
        return true;
    default:
        return false;
    }
}

// Placeholder paths become empty and "~" / "$HOME" the home folder, in "path" and "cwd".
// A file tool's relative "path" is the run's project folder's, as the tools' own error
// texts tell the model; an absolute one stays as it is. The guards then see the result.
ToolArgs rewriteEntry(const ToolSpec& declared, const ToolArgs& args, const std::optional<WorkspacePath>& projectRoot)
{
    ToolArgs holder = args;
    for (const QString& key : {kPath, QStringLiteral("cwd")}) {
        auto it = holder.find(key);
        if (it != holder.end() && it->typeId() == QMetaType::QString)
            *it = fixPlaceholders(it->toString());
    }
    if (const auto path = holder.find(kPath); path != holder.end() && takesLocalPath(declared))
        *path = projectRelativePath(*path, projectRoot);
    return holder;
}

// A "url" naming a local file or folder: such a tool opens it with the system, which is
// not browser automation, whatever the switch says.
bool namesLocalPath(const ToolCall& call)
{
    return localPathOfAddress(str(call.args, QStringLiteral("url"))).has_value();
}

// A refusal made here, typed by who made it; none when there is no refusal.
std::optional<ToolResult> refusedBy(ToolRefusal by, std::optional<QString> text)
{
    if (!text)
        return std::nullopt;
    return ToolResult::refusedBy(by, std::move(*text));
}

// The guard the tool declares; a refusal, or none when it may go ahead.
std::optional<ToolResult> guard(const ToolSpec& declared, const ToolCall& call)
{
    const QString& name = call.name;
    switch (declared.guard) {
    case ToolGuard::none:
        return std::nullopt;
    case ToolGuard::writeFile: {
        const QString path = str(call.args, kPath);
        if (CloudFirstPolicy::isBlockedPath(path))
            return refusedBy(ToolRefusal::policy, CloudFirstPolicy::blockMessage(path));
        if (SafetyGate::assessWrite(path).blocked)
            return refusedBy(ToolRefusal::workspaceBoundary, WorkspaceBoundaryGuard::blockWriteMessage(path));
        return refusedBy(ToolRefusal::projectFolder, RunProjectFolder::writeRefusal(path, call.projectRoot));
    }
    case ToolGuard::createFolder: {
        const QString path = str(call.args, kPath);
        if (SafetyGate::assessWrite(path).blocked)
            return refusedBy(ToolRefusal::workspaceBoundary, WorkspaceBoundaryGuard::blockWriteMessage(path));
        return refusedBy(ToolRefusal::projectFolder, RunProjectFolder::writeRefusal(path, call.projectRoot));
    }
    case ToolGuard::deletePath: {
        // Only the user's own answer confirms a delete: a "user_confirmed" among the
        // model's arguments would let the model answer the question itself.
        const QString path = str(call.args, kPath);
        auto refusal = SafetyGate::gateDelete(path, false, call.cancel);
        if (refusal)
            TaskAuditLog::record(name, path, call.projectRoot, false);
        return refusedBy(ToolRefusal::safetyGate, std::move(refusal));
    }
    case ToolGuard::shell:
    case ToolGuard::remoteShell: {
        // This guard never takes a confirmation from the model: a high-risk command is
        // always put to the user by the gate itself. A remote command is rated like a
        // local one: deleting the other host's files is no less final.
        const QString command = str(call.args, QStringLiteral("command"));
        const QString cwd = declared.guard == ToolGuard::shell ? str(call.args, QStringLiteral("cwd")) : QString();
        auto refusal = SafetyGate::gateTerminal(command, cwd.isEmpty() ? call.projectRoot : std::optional<QString>(cwd), false,
                                                call.cancel);
        if (refusal)
            TaskAuditLog::record(name, command, call.projectRoot, false);
        return refusedBy(ToolRefusal::safetyGate, std::move(refusal));
    }
    case ToolGuard::browser:
        if ((declared.opensLocalPaths && namesLocalPath(call)) || browserAutoRunEnabled())
            return std::nullopt;
        return refusedBy(ToolRefusal::policy, declared.browserRefusal.isEmpty()
                                                  ? QStringLiteral("Error: Browser automation disabled")
                                                  : declared.browserRefusal);
    }
    return std::nullopt;
}

// The audit record after a guarded terminal run (local or remote) or delete; no other
// tool writes one here.
void auditAfter(const ToolSpec& declared, const ToolCall& call, const ToolResult& result)
{
    // Redacted before the cut, so that a key across the 120th character is not kept in part.
    if (declared.guard == ToolGuard::shell || declared.guard == ToolGuard::remoteShell)
        TaskAuditLog::record(call.name, Text::prefix(SecretRedactor::redact(str(call.args, QStringLiteral("command"))), 120),
                             call.projectRoot, result.ok);
    else if (declared.guard == ToolGuard::deletePath)
        TaskAuditLog::record(call.name, str(call.args, kPath), call.projectRoot, result.ok);
}

} // namespace

bool browserAutoRunEnabled()
{
    return StudioSettings::browserAutoRun.value();
}

std::optional<QString> mainToolName(const QString& name)
{
    const std::optional<ToolSpec> declared = ToolRegistry::shared().tool(name);
    return declared ? std::optional<QString>(declared->name) : std::nullopt;
}

QStringList acceptedToolNames()
{
    QStringList names;
    for (const ToolSpec& declared : ToolRegistry::shared().tools())
        names.append(declared.names());
    return names;
}

bool isKnownTool(const QString& name)
{
    return ToolRegistry::shared().tool(name).has_value();
}

namespace {

// One call in the folder `root`; `workspace` is the folder as the sandbox and its notes
// are given it.
ToolResult dispatch(const QString& name, const ToolArgs& args, const std::optional<WorkspacePath>& root,
                    const std::optional<QString>& workspace, const ToolContext& context)
{
    const std::optional<ToolSpec> declared = ToolRegistry::shared().tool(name);
    if (!declared)
        return ToolResult::failure(QStringLiteral("Error: unknown tool ") + name);

    const ToolCall call{declared->name, rewriteEntry(*declared, args, root), root, &context, &context.cancel};
    if (std::optional<ToolResult> refusal = guard(*declared, call))
        return std::move(*refusal);

    if (!declared->handler)
        return ToolResult::failure(QStringLiteral("Error: ") + name + QStringLiteral(" is not available in this build yet"));
    if (auto refusal = confirmRemoteCall(call))
        return ToolResult::refusedBy(ToolRefusal::userDeclined, std::move(*refusal));
    ToolContext scoped = context;
    scoped.sandboxed = true;
    scoped.workspace = workspace;
    const ToolContextScope scope(scoped);
    ToolResult result = declared->handler(call);
    auditAfter(*declared, call, result);
    return result;
}

} // namespace

ToolResult call(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
                const ToolContext& context)
{
    // The folder is made once here; the guards and the handler use the value.
    return dispatch(name, args, WorkspacePath::from(projectRoot), projectRoot, context);
}

ToolResult callInFolder(const QString& name, const ToolArgs& args, const std::optional<WorkspacePath>& folder,
                        const ToolContext& context)
{
    return dispatch(name, args, folder, folder ? std::optional<QString>(folder->text()) : std::nullopt, context);
}

QString run(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
            const ToolContext& context)
{
    return call(name, args, projectRoot, context).text;
}

ToolResult call(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
                const CancelToken* cancel)
{
    // A call made inside another tool call stays part of its run.
    ToolContext context = ToolContext::current() ? *ToolContext::current() : ToolContext();
    if (cancel)
        context.cancel = *cancel;
    return call(name, args, projectRoot, context);
}

QString run(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
            const CancelToken* cancel)
{
    return call(name, args, projectRoot, cancel).text;
}

} // namespace ToolExecutor
