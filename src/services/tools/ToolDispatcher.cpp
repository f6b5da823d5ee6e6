#include "services/tools/ToolDispatcher.h"

#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioSettings.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/CloudFirstPolicy.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatchTable.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/ToolRemoteConfirmation.h"

namespace ToolExecutor {

namespace {

const QString kPath = QStringLiteral("path");

// Placeholder paths become empty and "~" / "$HOME" the home folder, in "path" and "cwd".
ToolArgs rewriteEntry(const ToolArgs& args)
{
    ToolArgs holder = args;
    for (const QString& key : {QStringLiteral("path"), QStringLiteral("cwd")}) {
        auto it = holder.find(key);
        if (it != holder.end() && it->typeId() == QMetaType::QString)
            *it = fixPlaceholders(it->toString());
    }
    return holder;
}

bool isBrowserTool(const QString& mainName)
{
    return mainName.startsWith(QLatin1String("browser_"));
}

// "browser_navigate" to a local file or folder opens it with the system, whatever the
// switch says.
bool opensLocalPath(const ToolCall& call)
{
    if (call.name != QLatin1String("browser_navigate"))
        return false;
    const QString url = str(call.args, QStringLiteral("url"));
    return url.toLower().startsWith(QLatin1String("file://")) || url.startsWith(QLatin1Char('/'))
        || url.startsWith(QLatin1Char('~'));
}

QString browserRefusal(const QString& mainName)
{
    if (mainName == QLatin1String("browser_navigate"))
        return QStringLiteral("Error: Browser automation disabled — enable in Settings → Tools & MCPs");
    if (mainName == QLatin1String("browser_snapshot"))
        return QStringLiteral("Error: Browser automation disabled — Settings → Tools & MCPs");
    return QStringLiteral("Error: Browser automation disabled");
}

// The guards that refuse before the implementation runs; none when it may go ahead.
std::optional<QString> guard(const ToolCall& call)
{
    const QString& name = call.name;
    if (name == QLatin1String("write_file") || name == QLatin1String("edit_file")) {
        const QString path = str(call.args, kPath);
        if (CloudFirstPolicy::isBlockedPath(path))
            return CloudFirstPolicy::blockMessage(path);
        if (SafetyGate::assessWrite(path).blocked)
            return WorkspaceBoundaryGuard::blockWriteMessage(path);
        return std::nullopt;
    }
    if (name == QLatin1String("create_directory")) {
        const QString path = str(call.args, kPath);
        if (SafetyGate::assessWrite(path).blocked)
            return WorkspaceBoundaryGuard::blockWriteMessage(path);
        return std::nullopt;
    }
    if (name == QLatin1String("delete_path")) {
        const QString path = str(call.args, kPath);
        auto refusal = SafetyGate::gateDelete(path, boolean(call.args, QStringLiteral("user_confirmed")).value_or(false));
        if (refusal)
            TaskAuditLog::record(name, path, call.projectRoot, false);
        return refusal;
    }
    if (name == QLatin1String("run_terminal")) {
        // This tool never takes a confirmation from the model: a high-risk command is
        // always put to the user by the gate itself.
        const QString command = str(call.args, QStringLiteral("command"));
        const QString cwd = str(call.args, QStringLiteral("cwd"));
        auto refusal = SafetyGate::gateTerminal(command, cwd.isEmpty() ? call.projectRoot : std::optional<QString>(cwd), false);
        if (refusal)
            TaskAuditLog::record(name, command, call.projectRoot, false);
        return refusal;
    }
    if (isBrowserTool(name) && !opensLocalPath(call) && !browserAutoRunEnabled())
        return browserRefusal(name);
    return std::nullopt;
}

// The audit record after a terminal run or a delete; no other tool writes one here.
void auditAfter(const ToolCall& call, const QString& result)
{
    const bool success = !result.startsWith(QLatin1String("Error"));
    // Redacted before the cut, so that a key across the 120th character is not kept in part.
    if (call.name == QLatin1String("run_terminal"))
        TaskAuditLog::record(call.name, Text::prefix(SecretRedactor::redact(str(call.args, QStringLiteral("command"))), 120),
                             call.projectRoot, success);
    else if (call.name == QLatin1String("delete_path"))
        TaskAuditLog::record(call.name, str(call.args, kPath), call.projectRoot, success);
}

} // namespace

bool browserAutoRunEnabled()
{
    return StudioSettings::browserAutoRun.value();
}

ToolResult call(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
                const ToolContext& context)
{
    const std::optional<QString> mainName = mainToolName(name);
    if (!mainName)
        return ToolResult::failure(QStringLiteral("Error: unknown tool ") + name);

    const ToolCall call{*mainName, rewriteEntry(args), projectRoot, &context, &context.cancel};
    if (auto refusal = guard(call))
        return ToolResult::failure(*refusal);

    const ToolHandler handler = ToolRegistry::shared().handler(call.name);
    if (!handler)
        return ToolResult::failure(QStringLiteral("Error: ") + name + QStringLiteral(" is not available in this build yet"));
    if (auto refusal = confirmRemoteCall(call))
        return ToolResult::failure(*refusal);
    const ToolContextScope scope(context);
    ToolResult result = handler(call);
    auditAfter(call, result.text);
    return result;
}

QString run(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
            const ToolContext& context)
{
    return call(name, args, projectRoot, context).text;
}

QString run(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
            const CancelToken* cancel)
{
    // A call made inside another tool call stays part of its run.
    ToolContext context = ToolContext::current() ? *ToolContext::current() : ToolContext();
    if (cancel)
        context.cancel = *cancel;
    return run(name, args, projectRoot, context);
}

} // namespace ToolExecutor
