/*
 * Follows up a build: it tries one repair if the build failed, and once a build has succeeded it
 * runs the tests and the job's completion actions. runPostBuildRepairs decides each step from the
 * text of the one before, and runFollowUpTool runs the tools away from the engine's thread. The
 * order matters, since tests and launch are reached only with a successful build of a project that
 * is no longer a placeholder.
 */
#include "services/engine/AgentEngine.h"

#include "platform/RunBlocking.h"
#include "services/devtools/XcodeTools.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/ToolDispatcher.h"

namespace {

// Stricter than the check used for completion actions: the word "Opened" does not count as a built
// project.
bool postBuildSucceeded(const QString& text)
{
    return text.contains(QStringLiteral("✅")) || text.contains(QLatin1String("BUILD SUCCEEDED"));
}

// Added to the end of the build output, hence the leading blank line.
const QString kPostBuildShellWarning = QStringLiteral(
    "\n\n⚠️ Build blocked — still placeholder shell. Use write_file to implement Swift before build/launch.");

} // namespace

// Calls the tool executor directly instead of going through runOneTool, so callers log and record
// the work themselves. Name, arguments and root are copied into the call, which may still be
// running when the engine has gone.
QCoro::Task<QString> AgentEngine::runFollowUpTool(QString name, QJsonObject args, std::optional<QString> projectRoot)
{
    const CancelToken cancel = runs().foregroundToken() ? *runs().foregroundToken() : CancelToken();
    auto call = [name, toolArgs = args.toVariantMap(), projectRoot](const CancelToken& token) {
        return ToolExecutor::run(name, toolArgs, projectRoot, &token);
    };
    QString result = co_await runBlocking(this, std::move(call), cancel);
    co_return result;
}

// Returns the build output it was given, with at most the placeholder warning added. Results of
// repairs, rebuilds and tests go to the log and the work record, not into this text.
QCoro::Task<QString> AgentEngine::runPostBuildRepairs(QJsonObject args, std::optional<QString> projectRoot,
                                                      bool logToChat, QString output)
{
    const QString typeArg = args.value(QStringLiteral("project_type")).toString();
    // A missing or non-text project type falls back to "python_server", and the rebuild and the
    // tests are then given that type.
    const QString projectType = args.value(QStringLiteral("project_type")).isString() ? typeArg
                                                                                      : QStringLiteral("python_server");
    QString buildPath;
    // The path argument comes first and is normalized; the project root is the second choice and
    // is used as it stands.
    if (args.value(QStringLiteral("path")).isString())
        buildPath = WorkspaceBoundaryGuard::normalizeWorkspacePath(args.value(QStringLiteral("path")).toString());
    else if (projectRoot && !projectRoot->isEmpty())
        buildPath = *projectRoot;
    else
        // Without a folder the follow-ups would build, test and launch whatever the
        // working folder happens to be.
        co_return output;

    const QJsonObject fixArgs{{QStringLiteral("path"), buildPath}};
    const QJsonObject rebuildArgs{{QStringLiteral("path"), buildPath}, {QStringLiteral("project_type"), projectType}};

    bool built = postBuildSucceeded(output);
    if (!built) {
        const XcodeTools::ParsedBuildLog parsed = XcodeTools::parseBuildLog(output);
        // One repair at most, signing before redeclaration. A log that shows both gets the signing
        // fix and one rebuild, and a log with neither goes straight to the return below.
        if (parsed.hasSigningIssue) {
            m_activity->pushThinking(QStringLiteral("Signing error — auto-fixing"), AgentThinkingLineKind::planning);
            m_activity->appendThought(QStringLiteral("Build failed (signing) — running xcode_fix_signing"),
                                      AgentThoughtPhase::diagnosis);
            const QString fix = co_await runFollowUpTool(QStringLiteral("xcode_fix_signing"), fixArgs, projectRoot);
            m_activity->appendLog(QStringLiteral("🔐 ") + fix);
            // The fix's own text is only logged; whether the repair worked is judged by this
            // rebuild.
            const QString rebuild = co_await runFollowUpTool(QStringLiteral("build_project"), rebuildArgs, projectRoot);
            recordWork(QStringLiteral("xcode_fix_signing"), QStringLiteral("Auto signing fix"), buildPath, fixArgs,
                       logToChat);
            built = postBuildSucceeded(rebuild);
        } else if (parsed.hasRedeclaration) {
            m_activity->pushThinking(QStringLiteral("Duplicate ContentView — auto-fixing"), AgentThinkingLineKind::planning);
            m_activity->appendThought(QStringLiteral("Build failed (redeclaration) — stripping placeholder ContentView from "
                                                     "*App.swift"),
                                      AgentThoughtPhase::diagnosis);
            const QString fix = XcodeTools::fixDuplicateContentView(buildPath);
            m_activity->appendLog(QStringLiteral("🩹 ") + fix);
            // Without the success mark nothing was repaired, so a rebuild would meet the same
            // sources and is skipped.
            if (!fix.contains(QStringLiteral("✅")))
                co_return output;
            const QString rebuild = co_await runFollowUpTool(QStringLiteral("build_project"), rebuildArgs, projectRoot);
            recordWork(QStringLiteral("fix_duplicate_contentview"), QStringLiteral("Auto ContentView dedupe"),
                       buildPath, fixArgs, logToChat);
            built = postBuildSucceeded(rebuild);
        }
    }
    if (!built)
        co_return output;

    // A placeholder can compile too, so a successful build alone does not lead to tests and
    // launch.
    if (ProjectNameSanitizer::isShellAppContent(WorkspaceBoundaryGuard::normalizeWorkspacePath(buildPath))) {
        output += kPostBuildShellWarning;
        co_return output;
    }
    m_activity->pushThinking(QStringLiteral("Auto-testing after build"), AgentThinkingLineKind::planning);
    const QString tests = co_await runFollowUpTool(QStringLiteral("run_project_tests"), rebuildArgs, projectRoot);
    recordWork(QStringLiteral("run_project_tests"), QStringLiteral("Ran tests after build"), buildPath, rebuildArgs,
               logToChat);
    m_activity->appendLog(QStringLiteral("🧪 ") + tests);
    // Runs whatever the tests reported, since their text is logged but not evaluated. The call
    // builds again itself when the job lists an Xcode action.
    const OnCompleteOutcome outcome = co_await fulfillOnCompleteActions(buildPath, logToChat);
    // The summary is empty when the job lists no completion actions, and then no chat message is
    // added.
    if (!outcome.summary.isEmpty() && logToChat) {
        appendChatMessage(ChatMessageRole::assistant, outcome.summary);
    }
    co_return output;
}
