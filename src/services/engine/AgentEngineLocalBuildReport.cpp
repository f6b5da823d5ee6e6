#include "services/engine/AgentEngine.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/engine/AgentToolArgumentRepair.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/projects/ProjectBuildStatus.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ShellAppContent.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MasterTaskIntent.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

// What the build paths share when the models cannot finish the job: a build that
// already succeeded on this machine as the answer, the optional workers of a
// multi-worker build, and the minimal Xcode project a new Mac app starts from.

namespace {

// The army test is asked as if the build had this many workers.
constexpr int kBuildReportArmyWorkers = 4;

} // namespace

std::optional<QString> AgentEngine::localBuildSuccessMessage(const QString& task,
                                                             const std::optional<QString>& projectRoot,
                                                             qint64 buildsSucceeded)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(
        projectRoot && !projectRoot->isEmpty() ? *projectRoot : AgentToolArgumentRepair::projectsFolder());
    if (ProjectNameSanitizer::isShellAppContent(root))
        return std::nullopt;
    if (buildsSucceeded < 1 && !ProjectBuildStatus::findBuiltApp(root))
        return std::nullopt;

    const QString userTask = extractUserTask(task);
    const QString lower = userTask.toLower();
    // An edit or a run request is not answered by a build report.
    if (LocalIntentRouter::looksLikeIncrementalEdit(lower) || LocalIntentRouter::looksLikeBrowserFeatureAddition(lower)
        || LocalIntentRouter::looksLikeRunOnlyIntentPublic(lower))
        return std::nullopt;

    const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(root);
    if (!audit.isFunctional) {
        // Already asked under the classifier guard, which answers false past its depth.
        if (LocalIntentRouter::prefersResearchFirstAIBuild(lower) || audit.kind == QLatin1String("web_browser")
            || DedeDaZezuzavCoordinator::shouldDeployArmy(userTask, kBuildReportArmyWorkers))
            return std::nullopt;
    }

    if (LocalIntentRouter::looksLikeDirectScaffoldTask(lower)
        || MasterTaskIntent::resolve(userTask, projectRoot).kind.tag == MasterTaskIntent::KindTag::directScaffold)
        return QStringLiteral("✅ **Build succeeded** — ") + LocalIntentRouter::directScaffoldLabel(lower)
            + QStringLiteral(" is ready in Xcode.\n\nLocal scaffold + xcodebuild completed on your Mac. AI server was "
                             "unreachable for follow-up steps — no action needed unless you want edits.");
    return QStringLiteral("✅ **Build succeeded on your Mac** (") + QString::number(buildsSucceeded)
        + (buildsSucceeded == 1 ? QStringLiteral(" build") : QStringLiteral(" builds"))
        + QStringLiteral(").\n\nAI server unreachable — xcodebuild finished successfully anyway.");
}

bool AgentEngine::isOptionalPolishWorker(const std::optional<QUuid>& jobID) const
{
    if (!jobID)
        return false;
    QString workerPrompt;
    if (const std::optional<QString> slicePrompt = m_missions.workerSlicePrompt(*jobID)) {
        workerPrompt = *slicePrompt;
    } else {
        for (const AgentJob& job : m_state.jobs) {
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
    QString role = QStringLiteral("Worker");
    if (at >= 0) {
        const qsizetype start = at + marker.size();
        const qsizetype end = workerPrompt.indexOf(QLatin1Char('\n'), start);
        role = Text::trimmed(workerPrompt.mid(start, end < 0 ? -1 : end - start));
    }
    return role == QLatin1String("Polish") || role == QLatin1String("Docs");
}

void AgentEngine::writeMinimalFrontierProject(const QString& path, const QString& name)
{
    // A failure is left for the build that follows to report.
    ProjectScaffolder::writeMinimalFrontierProject(path, name);
}

QCoro::Task<QString> AgentEngine::ensureMacAppFolderForDerozuBuild(QString projectRoot, QString prompt)
{
    const QPointer<AgentEngine> self(this);
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    if (QFileInfo(QDir(root).filePath(QStringLiteral("project.yml"))).exists())
        co_return root;

    const QString parent = PathText::parent(root);
    const QString name = PathText::lastComponent(root);
    const QString lower = prompt.toLower();
    const bool direct = FrontierModelStore::isActive()
        || (ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower)
            && !LocalIntentRouter::looksLikeFixExistingProjectIntent(lower)
            && !LocalIntentRouter::looksLikeWebBrowserRepair(lower) && LocalOllamaStore::aiDirectBuild());
    if (direct) {
        appendChatProgress(QStringLiteral("📁 Creating Xcode project ") + name
                           + QStringLiteral(" — AI will write the Swift next…"));
        const auto write = [root, name] { writeMinimalFrontierProject(root, name); };
        co_await runBlocking(this, write);
    } else {
        appendChatProgress(QStringLiteral("📁 Creating minimal Xcode folder — AI will write all Swift next…"));
        const QJsonObject args{{QStringLiteral("project_type"), QStringLiteral("apple_app")},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("path"), parent},
                               {QStringLiteral("prompt_context"), prompt}};
        AIMessages conversation;
        AgentRunContext run;
        run.publishesStats = false;
        if (m_state.cancelTask)
            run.cancel = *m_state.cancelTask;
        // A failed scaffold is not detected here: the build that follows meets it.
        QString ignored = co_await runOneTool(QStringLiteral("scaffold_project"), args, parent, conversation, false,
                                              std::nullopt, run);
        Q_UNUSED(ignored);
        if (!self)
            throw AwaitingObjectGone{};
    }
    if (m_workspaceActions)
        m_workspaceActions->alignWorkspaceToChat(root);
    co_return root;
}
