/*
 * Answers whether a job is a worker the build can do without, and prepares the project folder
 * before a model writes code. The role comes from text in the worker's prompt, not from a field of
 * the job. The folder path normalises the root, returns early when "project.yml" exists, and
 * otherwise creates the project by a direct write on the pool or by one scaffold tool call. Both
 * creation routes end by aligning the workspace to the chat.
 */
#include "services/engine/loop/LocalBuildSupport.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/engine/loop/AgentToolArgumentRepair.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/LocalBuildReport.h"
#include "services/engine/loop/ToolCallRunner.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

// What the build paths share when the models cannot finish the job: the optional
// workers of a multi-worker build, and the Xcode folder a new Mac app starts from.

LocalBuildSupport::LocalBuildSupport(AgentLoop& loop)
    : m_loop(loop), m_context(loop.context()), m_observer(loop.observer()), m_host(loop.host())
{
}

// The host's slice prompt takes precedence, and the job list is searched only when there is none.
// No id, an unknown job or an empty prompt all give false, so a worker counts as optional only on
// positive evidence.
bool LocalBuildSupport::isOptionalPolishWorker(const std::optional<QUuid>& jobID) const
{
    if (!jobID)
        return false;
    QString workerPrompt;
    if (const std::optional<QString> slicePrompt = m_host.workerSlicePrompt(*jobID)) {
        workerPrompt = *slicePrompt;
    } else {
        for (const AgentJob& job : m_host.jobs()) {
            if (job.id == *jobID) {
                workerPrompt = job.prompt;
                break;
            }
        }
    }
    if (workerPrompt.isEmpty())
        return false;

    // The role is the rest of the line after the marker. With "YOUR ROLE: Docs" at position 0 the
    // marker takes 11 characters, the newline is found at 15, and mid(11, 4) yields "Docs".
    // Without a newline the length is -1, which takes everything to the end. Without the marker
    // the role stays "Worker", which is not optional.
    const QString marker = QStringLiteral("YOUR ROLE: ");
    const qsizetype at = workerPrompt.indexOf(marker);
    QString role = QStringLiteral("Worker");
    if (at >= 0) {
        const qsizetype start = at + marker.size();
        const qsizetype end = workerPrompt.indexOf(QLatin1Char('\n'), start);
        role = Text::trimmed(workerPrompt.mid(start, end < 0 ? -1 : end - start));
    }
    // The comparison is exact and case-sensitive, so "polish" or "Docs writer" does not match.
    return role == QLatin1String("Polish") || role == QLatin1String("Docs");
}

// The strings are taken by value because the coroutine suspends and must not depend on the
// caller's copies.
QCoro::Task<QString> LocalBuildSupport::ensureMacAppFolderForDerozuBuild(QString projectRoot, QString prompt)
{
    // Taken before the first suspension, so that the resumed code can tell whether the context
    // object still exists.
    const QPointer<QObject> self(&m_context);
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    if (QFileInfo(QDir(root).filePath(QStringLiteral("project.yml"))).exists())
        co_return root;

    const QString parent = PathText::parent(root);
    const QString name = PathText::lastComponent(root);
    const QString lower = prompt.toLower();
    // An active frontier model is enough for the direct write. Otherwise the prompt must read as a
    // new app, must not read as a fix or a browser repair, and the local store's direct-build
    // setting must be on.
    const bool direct = FrontierModelStore::isActive()
        || (ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower)
            && !LocalIntentRouter::looksLikeFixExistingProjectIntent(lower)
            && !LocalIntentRouter::looksLikeWebBrowserRepair(lower) && LocalOllamaStore::aiDirectBuild());
    if (direct) {
        m_observer.appendChatProgress(QStringLiteral("📁 Creating Xcode project ") + name
                           + QStringLiteral(" — AI will write the Swift next…"));
        // The lambda owns copies of both strings, since it runs apart from this coroutine's
        // thread.
        const auto write = [root, name] { LocalBuildReport::writeMinimalFrontierProject(root, name); };
        co_await runBlocking(&m_context, write);
    } else {
        m_observer.appendChatProgress(QStringLiteral("📁 Creating minimal Xcode folder — AI will write all Swift next…"));
        // The tool gets the parent folder and the name separately: for a root "/work/Notes" that
        // is "/work" and "Notes".
        const QJsonObject args{{QStringLiteral("project_type"), QStringLiteral("apple_app")},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("path"), parent},
                               {QStringLiteral("prompt_context"), prompt}};
        // The conversation is local and dropped on return, so the caller's conversation gains
        // nothing from this call. The run does not publish its counters either, and it uses the
        // stop token and origin the host gives for no particular job.
        AIMessages conversation;
        AgentRunContext run;
        run.publishesStats = false;
        run.cancel = m_host.runCancelToken(std::nullopt);
        run.origin = m_host.runOrigin(std::nullopt);
        // A failed scaffold is not detected here: the build that follows meets it.
        ToolResult ignored = co_await m_loop.tools().runOneTool(QString(ProjectTools::scaffoldProject), args, parent, conversation, false,
                                              std::nullopt, run);
        Q_UNUSED(ignored);
        // The members are references into the loop's surroundings, so none may be touched after
        // the wait if the context has gone.
        if (!self)
            throw AwaitingObjectGone{};
    }
    m_observer.alignWorkspaceToChat(root);
    co_return root;
}
