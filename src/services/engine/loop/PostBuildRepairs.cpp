/*
 * Takes the finished result of a build and decides whether to repair, stop, or go on to tests and
 * the job's on-complete actions. A failed build gets at most one repair and one rebuild, and work
 * goes on only when a build's own result says it succeeded. Repairs and tests reach the user
 * through the observer's log, while the text handed back stays that of the first build. Every tool
 * started here goes through one helper, so none of them sets off another round of repairs.
 */
#include "services/engine/loop/PostBuildRepairs.h"

#include "platform/RunBlocking.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/xcode/XcodeTools.h"
#include "services/engine/loop/OnCompleteOutcome.h"
#include "services/engine/common/ToolResultReading.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/OnCompleteActions.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"

namespace {

// A build succeeded when the build it ran says so; a call that reports no build (a
// refusal) built nothing.
bool postBuildSucceeded(const ToolResult& result)
{
    // A result that carries no build verdict counts as a failure, so tests and launch never start
    // on an unknown outcome.
    return ToolResultReading::buildSucceeded(result).value_or(false);
}

const QString kPostBuildShellWarning = QStringLiteral(
    "\n\n⚠️ Build blocked — still placeholder shell. Use write_file to implement Swift before build/launch.");

} // namespace

PostBuildRepairs::PostBuildRepairs(AgentLoop& loop)
    : m_loop(loop), m_context(loop.context()), m_observer(loop.observer()), m_host(loop.host())
{
}

// Name, arguments and root are taken by value because the coroutine's frame must own them across
// the suspension; references could dangle by then.
QCoro::Task<ToolResult> PostBuildRepairs::runFollowUpTool(QString name, QJsonObject args, std::optional<QString> projectRoot)
{
    // Token and origin are read from the host before the call is handed over, so the callable
    // carries its own copies and need not touch the host while it runs.
    const CancelToken cancel = m_host.runCancelToken(std::nullopt);
    const RequestOrigin origin = m_host.runOrigin(std::nullopt);
    auto call = [name, toolArgs = args.toVariantMap(), projectRoot, origin](const CancelToken& token) {
        return ToolExecutor::call(name, toolArgs, projectRoot, ToolContext{QString(), token, {}, origin});
    };
    ToolResult result = co_await runBlocking(&m_context, std::move(call), cancel);
    co_return result;
}

// Each early return hands back the text gathered so far, so a caller can't tell from it whether a
// repair was tried.
QCoro::Task<QString> PostBuildRepairs::runPostBuildRepairs(QJsonObject args, std::optional<QString> projectRoot,
                                                      bool logToChat, ToolResult build)
{
    QString output = build.text;
    // A missing or non-text type, such as the number 3, becomes python_server; an empty text is
    // kept as it is.
    const QString typeArg = args.value(QStringLiteral("project_type")).toString();
    const QString projectType = args.value(QStringLiteral("project_type")).isString() ? typeArg
                                                                                      : QStringLiteral("python_server");
    // The call's own path wins over the project root. With neither, nothing below may run.
    QString buildPath;
    if (args.value(QStringLiteral("path")).isString())
        buildPath = WorkspaceBoundaryGuard::normalizeWorkspacePath(args.value(QStringLiteral("path")).toString());
    else if (projectRoot && !projectRoot->isEmpty())
        buildPath = *projectRoot;
    else
        // Without a folder the follow-ups would build, test and launch whatever the
        // working folder happens to be.
        co_return output;

    const QJsonObject fixArgs{{QStringLiteral("path"), buildPath}};
    // Also used for the test run, so rebuild and tests work on the same folder and type as each
    // other.
    const QJsonObject rebuildArgs{{QStringLiteral("path"), buildPath}, {QStringLiteral("project_type"), projectType}};

    bool built = postBuildSucceeded(build);
    if (!built) {
        // The log is parsed only after a failure, and signing is looked at first: a log showing
        // both problems gets the signing repair alone. With neither problem, `built` stays false
        // and the first output is returned.
        const XcodeTools::ParsedBuildLog parsed = XcodeTools::parseBuildLog(output);
        if (parsed.hasSigningIssue) {
            m_observer.pushThinking(QStringLiteral("Signing error — auto-fixing"), AgentThinkingLineKind::planning);
            m_observer.appendThought(QStringLiteral("Build failed (signing) — running xcode_fix_signing"),
                          AgentThoughtPhase::diagnosis);
            const QString fix = (co_await runFollowUpTool(QString(ProjectTools::xcodeFixSigning), fixArgs, projectRoot)).text;
            m_observer.appendLog(QStringLiteral("🔐 ") + fix);
            // The rebuild runs whatever the signing tool reported; its verdict alone decides
            // whether the method goes on.
            const ToolResult rebuild = co_await runFollowUpTool(QString(ProjectTools::buildProject), rebuildArgs, projectRoot);
            m_observer.recordWork(QString(ProjectTools::xcodeFixSigning), QStringLiteral("Auto signing fix"), buildPath, fixArgs,
                       logToChat);
            built = postBuildSucceeded(rebuild);
        } else if (parsed.hasRedeclaration) {
            m_observer.pushThinking(QStringLiteral("Duplicate ContentView — auto-fixing"), AgentThinkingLineKind::planning);
            m_observer.appendThought(QStringLiteral("Build failed (redeclaration) — stripping placeholder ContentView from "
                                         "*App.swift"),
                          AgentThoughtPhase::diagnosis);
            // Called directly instead of through the follow-up helper, so it isn't awaited and
            // gets no cancel token.
            const ToolResult fix = XcodeTools::fixDuplicateContentView(buildPath);
            m_observer.appendLog(QStringLiteral("🩹 ") + fix.text);
            // A failed repair ends here without a rebuild, and no work is recorded for it.
            if (!fix.ok)
                co_return output;
            const ToolResult rebuild = co_await runFollowUpTool(QString(ProjectTools::buildProject), rebuildArgs, projectRoot);
            m_observer.recordWork(QStringLiteral("fix_duplicate_contentview"), QStringLiteral("Auto ContentView dedupe"),
                       buildPath, fixArgs, logToChat);
            built = postBuildSucceeded(rebuild);
        }
    }
    if (!built)
        co_return output;

    // A successful compile is not enough: a project that is still the placeholder is stopped
    // before tests and launch, and the model is told to write real code.
    if (ProjectNameSanitizer::isShellAppContent(WorkspaceBoundaryGuard::normalizeWorkspacePath(buildPath))) {
        output += kPostBuildShellWarning;
        co_return output;
    }
    m_observer.pushThinking(QStringLiteral("Auto-testing after build"), AgentThinkingLineKind::planning);
    // The test text goes to the log only. Its result isn't examined, so failing tests don't hold
    // back the on-complete actions.
    const QString tests = (co_await runFollowUpTool(QString(ProjectTools::runProjectTests), rebuildArgs, projectRoot)).text;
    m_observer.recordWork(QString(ProjectTools::runProjectTests), QStringLiteral("Ran tests after build"), buildPath, rebuildArgs,
               logToChat);
    m_observer.appendLog(QStringLiteral("🧪 ") + tests);
    const OnCompleteOutcome outcome = co_await m_loop.onComplete().fulfillOnCompleteActions(buildPath, logToChat);
    // An empty summary posts nothing. For a failed outcome the kind of the chat message is worked
    // out from the summary's wording.
    if (!outcome.summary.isEmpty() && logToChat) {
        m_observer.appendChatMessage(ChatMessageRole::assistant, outcome.summary,
                                     outcome.succeeded ? ChatFailureKind::none
                                                       : ChatFailureNotice::failureKind(outcome.summary));
    }
    co_return output;
}
