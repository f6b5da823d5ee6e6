/*
 * Decides from a worker's prompt whether its part of a build is optional, and makes sure a Mac app
 * build has a project folder to start in. The folder step either writes a minimal project directly
 * or runs the scaffold tool, then points the workspace at the folder. It suspends while doing so,
 * so the engine may be gone when it resumes.
 */
#include "services/engine/AgentEngine.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/engine/loop/LocalBuildReport.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

// What the build paths share when the models cannot finish the job: the optional
// workers of a multi-worker build, and the Xcode folder a new Mac app starts from.

bool AgentEngine::isOptionalPolishWorker(const std::optional<QUuid>& jobID) const
{
    if (!jobID)
        return false;
    QString workerPrompt;
    // The mission's slice prompt is preferred; the job list is searched only when the mission has
    // none for this id.
    if (const std::optional<QString> slicePrompt = m_missions.workerSlicePrompt(*jobID)) {
        workerPrompt = *slicePrompt;
    } else {
        for (const AgentJob& job : m_live->jobs()) {
            if (job.id == *jobID) {
                workerPrompt = job.prompt;
                break;
            }
        }
    }
    if (workerPrompt.isEmpty())
        return false;

    const QString marker = QStringLiteral("YOUR ROLE: ");
    const qsizetype at = workerPrompt.indexOf(marker);
    // A prompt without the marker keeps this role, which is not one of the optional ones, so an
    // unlabelled worker counts as required.
    QString role = QStringLiteral("Worker");
    if (at >= 0) {
        const qsizetype start = at + marker.size();
        const qsizetype end = workerPrompt.indexOf(QLatin1Char('\n'), start);
        // The role is the rest of the marker's line: in "YOUR ROLE: Docs\nGo" the start is 11 and
        // the newline is at 15, so mid(11, 4) gives "Docs". Without a newline, a length of -1
        // takes everything to the end.
        role = Text::trimmed(workerPrompt.mid(start, end < 0 ? -1 : end - start));
    }
    return role == QLatin1String("Polish") || role == QLatin1String("Docs");
}

QCoro::Task<QString> AgentEngine::ensureMacAppFolderForDerozuBuild(QString projectRoot, QString prompt)
{
    const QPointer<AgentEngine> self(this);
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    // An existing project.yml means the folder is already set up, so it is returned untouched and
    // the workspace is not realigned.
    if (QFileInfo(QDir(root).filePath(QStringLiteral("project.yml"))).exists())
        co_return root;

    const QString parent = PathText::parent(root);
    const QString name = PathText::lastComponent(root);
    const QString lower = prompt.toLower();
    // An active frontier model is enough by itself. Otherwise the prompt must read as a new app,
    // not as a fix or a browser repair, and the direct build setting must be on.
    const bool direct = FrontierModelStore::isActive()
        || (ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower)
            && !LocalIntentRouter::looksLikeFixExistingProjectIntent(lower)
            && !LocalIntentRouter::looksLikeWebBrowserRepair(lower) && LocalOllamaStore::aiDirectBuild());
    if (direct) {
        m_activity->appendChatProgress(QStringLiteral("📁 Creating Xcode project ") + name
                           + QStringLiteral(" — AI will write the Swift next…"));
        // The lambda holds copies of both strings and not the engine, since it runs away from the
        // engine's own thread.
        const auto write = [root, name] { LocalBuildReport::writeMinimalFrontierProject(root, name); };
        co_await runBlocking(this, write);
    } else {
        m_activity->appendChatProgress(QStringLiteral("📁 Creating minimal Xcode folder — AI will write all Swift next…"));
        // The tool gets the parent folder and the name separately: for a root of /w/Foo that is
        // path /w and name Foo.
        const QJsonObject args{{QStringLiteral("project_type"), QStringLiteral("apple_app")},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("path"), parent},
                               {QStringLiteral("prompt_context"), prompt}};
        AIMessages conversation;
        AgentRunContext run;
        // Keeps this helper call out of the counters the engine shows.
        run.publishesStats = false;
        if (runs().foregroundToken())
            run.cancel = *runs().foregroundToken();
        // A failed scaffold is not detected here: the build that follows meets it.
        QString ignored = co_await runOneTool(QStringLiteral("scaffold_project"), args, parent, conversation, false,
                                              std::nullopt, run);
        Q_UNUSED(ignored);
        // The engine may have been destroyed during the tool call, and the lines below use its
        // members.
        if (!self)
            throw AwaitingObjectGone{};
    }
    if (m_workspaceActions)
        m_workspaceActions->alignWorkspaceToChat(root);
    co_return root;
}
