/*
 * Turns a create request into a project folder and moves the chat there. A request with a usable
 * name goes straight to finishCreateProject; otherwise m_pendingPrompt keeps it until a reply
 * supplies a name, and that reply joins the same path. A folder that already holds entries is
 * reused at once. A new one is scaffolded on the pool, so the caller first gets a marker and
 * m_finished later gets the path, or the pending-name marker on failure. Following a project that
 * a prompt merely mentions is a separate route that leaves the pending request alone.
 */
#include "services/engine/entry/ProjectNamingFlow.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/chat/ChatSessionStore.h"
#include "platform/CancelToken.h"
#include "platform/RunBlocking.h"
#include "services/engine/common/EngineWorkspaceActions.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/entry/ProjectNaming.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/ProjectChatRouter.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A reply longer than this is a new request, not a name.
constexpr qsizetype kCreateProjectMaxReplyLength = 40;

// Used for a refused reply: the reason comes first, then the same question as before.
QString createProjectRepeatQuestion()
{
    return QStringLiteral("That name is still too long or unclear. ") + ProjectNameSanitizer::nameQuestion();
}

// A folder that cannot be listed counts as empty, so the scaffold is tried and reports.
bool createProjectFolderHasEntries(const QString& path)
{
    // Hidden and system entries count, so a folder holding just ".git" is treated as an existing
    // project and not scaffolded over. Without NoDotAndDotDot a bare folder would never count as
    // empty.
    return !QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

ProjectNamingFlow::ProjectNamingFlow(const LiveState& live, ActivityRecorder& activity, RunStatusLine& statusLine,
                                     ChatSessionController& sessions, RunFlows& runs,
                                     EngineWorkspaceActions* workspaceActions, QObject& context)
    : m_live(live)
    , m_activity(activity)
    , m_statusLine(statusLine)
    , m_sessions(sessions)
    , m_runs(runs)
    , m_workspaceActions(workspaceActions)
    , m_context(context)
{
}

// Each nullopt is returned before any row, log entry or pending request is written, so the caller
// can try another route with the chat unchanged.
std::optional<QString> ProjectNamingFlow::handleCreateProjectRequest(const QString& prompt)
{
    const QString lower = prompt.toLower();
    // Wording that asks to run or launch something is ruled out before parsing, so it cannot open
    // a name question here.
    if (LocalIntentRouter::looksLikeRunOnlyIntentPublic(lower)
        || ProjectNameSanitizer::isRunLaunchCommandPhrase(prompt))
        return std::nullopt;
    const std::optional<ProjectChatRouter::CreateRequest> request = ProjectChatRouter::parseCreateProject(prompt);
    if (!request)
        return std::nullopt;
    // Fixes, browser work, games and the built-in templates have routes of their own.
    if (LocalIntentRouter::looksLikeFixExistingProjectIntent(lower)
        || LocalIntentRouter::looksLikeWebBrowserRepair(lower)
        || LocalIntentRouter::looksLikeBrowserFeatureAddition(lower)
        || LocalIntentRouter::looksLikeGameStudioRequest(lower) || LocalIntentRouter::directScaffoldEntry(lower))
        return std::nullopt;

    const ProjectNameSanitizer::Proposal proposal = ProjectNameSanitizer::propose(prompt, QStringLiteral("MyProject"));
    if (proposal.needsName) {
        // The whole prompt is kept because the reply is read only for a name; kind and root are
        // worked out from this text later. A newer create request without a clear name replaces an
        // older one.
        m_pendingPrompt = prompt;
        m_sessions.appendAppMessage(
            proposal.question.value_or(ProjectNameSanitizer::nameQuestion()));
        m_activity.logActivity(QStringLiteral("pencil.circle"), QStringLiteral("Project name needed"),
                                        QStringLiteral("Reply with a short PascalCase name"));
        m_activity.appendThought(QStringLiteral("Create intent detected but name is unclear — asking for "
                                                         "professional name before creating folder"),
                                          AgentThoughtPhase::route);
        return ProjectNaming::kPendingNameMarker;
    }
    // The parser's own name is a first guess; the proposal's is the one checked for a folder.
    return finishCreateProject(proposal.name, request->scaffoldType, request->root, prompt);
}

std::optional<QString> ProjectNamingFlow::handlePendingProjectNameReply(const QString& reply)
{
    if (!m_pendingPrompt)
        return std::nullopt;
    // A copy, because m_pendingPrompt is reset below while this text is still needed for the kind,
    // the root and the user's row.
    const QString pending = *m_pendingPrompt;
    const QString name = ProjectNameSanitizer::sanitize(reply, pending);
    // The form is tested on the cleaned name but the length on the raw reply: 40 characters pass,
    // 41 are refused even if they clean up to a good name. m_pendingPrompt is left as it is, so
    // the question stays open for the next reply.
    if (ProjectNameSanitizer::isBrokenFolderName(name) || Text::length(reply) > kCreateProjectMaxReplyLength) {
        m_sessions.appendAppMessage(createProjectRepeatQuestion());
        m_activity.logActivity(QStringLiteral("pencil.circle"), QStringLiteral("Name still invalid"),
                                        Text::prefix(reply, 20));
        return ProjectNaming::kPendingNameMarker;
    }

    // Must come before finishCreateProject, which sets the pending request again when it refuses
    // the name; a reset after that call would drop the new question.
    m_pendingPrompt.reset();
    // Only the name comes from the reply; what to build and where stays the kept request's.
    const QString kind = LocalIntentRouter::inferScaffoldType(pending);
    const QString root = LocalIntentRouter::scaffoldRoot(pending);
    m_activity.appendThought(QStringLiteral("User chose project name **") + name
                                          + QStringLiteral("** — creating folder now"),
                                      AgentThoughtPhase::route);
    return finishCreateProject(name, kind, root, pending);
}

QString ProjectNamingFlow::finishCreateProject(const QString& name, const QString& projectType, const QString& root,
                                               const QString& userPrompt)
{
    // Checked here for every caller, since the name becomes a folder in the path below. Storing
    // the prompt opens the name question, so the next reply can be handled by
    // handlePendingProjectNameReply.
    if (ProjectNameSanitizer::isBrokenFolderName(name)) {
        m_pendingPrompt = userPrompt;
        m_sessions.appendAppMessage(ProjectNameSanitizer::nameQuestion());
        const QString shortName = Text::prefix(name, 24);
        m_activity.logActivity(QStringLiteral("exclamationmark.triangle"),
                                        QStringLiteral("Invalid project name"), shortName);
        m_activity.appendThought(QStringLiteral("Blocked broken folder name `") + shortName
                                              + QStringLiteral("` — need user confirmation"),
                                          AgentThoughtPhase::route);
        return ProjectNaming::kPendingNameMarker;
    }

    const QString path = PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(root), name);
    // Existing is not enough for reuse: an empty folder of that name goes on to the scaffold,
    // which fills it.
    if (QFileInfo::exists(path) && createProjectFolderHasEntries(path))
        return reuseExistingProject(name, path, userPrompt);
    return scaffoldNewProject(name, projectType, root, path, userPrompt);
}

QString ProjectNamingFlow::reuseExistingProject(const QString& name, const QString& path, const QString& userPrompt)
{
    // The switch comes before the rows below, which belong to the project's chat and not to the
    // one being left.
    m_sessions.projectLock().switchChatToProject(path, userPrompt, false, true);
    if (EngineWorkspaceActions* actions = m_workspaceActions)
        actions->openProject(path, false);
    m_sessions.appendChatMessage(ChatMessageRole::user, userPrompt);
    m_sessions.appendAppMessage(
        QStringLiteral("📁 **") + name
            + QStringLiteral("** already exists — switched to that project (no duplicate folder).\n\n"
                             "Say **build** or **open in Xcode** to continue."));
    m_activity.logActivity(QStringLiteral("folder"), QStringLiteral("Existing project"), name);
    // The answer is final at once, so m_finished is not called for a reused project.
    return path;
}

QString ProjectNamingFlow::scaffoldNewProject(const QString& name, const QString& projectType, const QString& root,
                                              const QString& path, const QString& userPrompt)
{
    // One token is shared by the run, the await and the scaffolder, so a cancel made through the
    // run reaches the writing itself.
    auto token = std::make_shared<CancelToken>();
    m_statusLine.post(StatusSource::request, QStringLiteral("Creating ") + name + QStringLiteral("…"), StatusKind::progress);
    m_runs.startTask(RunTaskKind::followUp, std::nullopt, token,
                              scaffoldOnPool(name, projectType, root, path, userPrompt, token));
    // The caller must not take this for a path; the outcome comes through m_finished.
    return ProjectNaming::kScaffoldingMarker;
}

// The texts and the token are taken by value because the coroutine goes on after
// scaffoldNewProject has returned; references to that call's strings would dangle once it
// suspends.
QCoro::Task<void> ProjectNamingFlow::scaffoldOnPool(QString name, QString projectType, QString root, QString path,
                                                    QString userPrompt, std::shared_ptr<CancelToken> token)
{
    // Runs on the pool, so it captures copies and not this, and touches no member. Its shared
    // token keeps the pointer from token.get() valid for the whole scaffold.
    auto writeProject = [projectType, name, root, token] {
        return ProjectScaffolder::scaffold(projectType, name, root, QString(), token.get());
    };
    // Only the writing leaves the main thread; chat rows, status and workspace are changed after
    // the await.
    const ToolResult report = co_await runBlocking(&m_context, std::move(writeProject), *token);
    const QString result = concludeScaffold(name, path, userPrompt, report);
    if (m_finished)
        m_finished(result);
}

QString ProjectNamingFlow::concludeScaffold(const QString& name, const QString& path, const QString& userPrompt,
                                            const ToolResult& report)
{
    // An ok report alone does not do: the folder must be there too, since the chat is about to be
    // moved into it.
    if (!report.ok || !QFileInfo(path).isDir()) {
        // Nothing to move into: the chat stays where it is and the entry ends the request
        // as it does after a question, so no chat is saved under a folder that is not there.
        m_sessions.appendAppFailure(
            QStringLiteral("❌ **Could not create ") + name + QStringLiteral("**\n\n")
                + report.text);
        m_activity.logActivity(QStringLiteral("exclamationmark.triangle"),
                                        QStringLiteral("Project not created"), name);
        m_activity.appendThought(QStringLiteral("Scaffold of ") + name
                                              + QStringLiteral(" failed — chat left where it was"),
                                          AgentThoughtPhase::route);
        // Replaces the "Creating …" progress line that scaffoldNewProject posted, which would
        // otherwise still claim work in progress.
        m_statusLine.post(StatusSource::request, QStringLiteral("❌ Project not created"), StatusKind::failed);
        return ProjectNaming::kPendingNameMarker;
    }

    const bool switched = m_sessions.projectLock().switchChatToProject(path, userPrompt, true, false);
    // Both paths are normalized before they are compared, so a different spelling of the same
    // folder does not start a second chat.
    const QString target = ChatSessionStore::normalizedProject(path);
    if (!switched && !target.isEmpty()
        && ChatSessionStore::normalizedProject(m_live.activeChatProjectPath()) != target) {
        // The switch wants a folder it recognises as a project, which a scaffold without
        // a build file or page is not; the folder was made for this chat, so the chat
        // follows it.
        m_sessions.startNewChat(target);
        if (EngineWorkspaceActions* actions = m_workspaceActions)
            actions->alignWorkspaceToChat(target);
    }
    // Needed after either route, whether the switch worked or the fallback started the chat.
    if (EngineWorkspaceActions* actions = m_workspaceActions)
        actions->openProject(path, true);
    // The project's chat begins with the request that made it, then the answer: the entry
    // shows no row for a request this flow answers, so it is said here, once.
    m_sessions.appendChatMessage(ChatMessageRole::user, userPrompt);
    m_sessions.appendAppMessage(
        QStringLiteral("📁 **Created ") + name + QStringLiteral("** and switched chat + workspace here.\n\n") + report.text
            + QStringLiteral("\n\nSay what to build next — I'll follow your idea, not redesign unless you ask."));
    m_activity.logActivity(QStringLiteral("folder.badge.plus"), QStringLiteral("New project"), name);
    m_activity.appendThought(QStringLiteral("Scaffolded new project ") + name + QStringLiteral(" at ") + path,
                                      AgentThoughtPhase::route);
    // scaffoldOnPool passes this on to m_finished as the result of the whole flow.
    return path;
}

void ProjectNamingFlow::routeChatToReferencedProject(const QString& prompt, const std::optional<QString>& currentRoot)
{
    const std::optional<QString>& locked = m_live.activeChatProjectPath();
    // The chat's own project wins over the caller's root; an empty path counts as no project, so
    // currentRoot is used then.
    const std::optional<QString> current = locked && !locked->isEmpty() ? locked : currentRoot;
    const std::optional<ProjectChatRouter::Reference> reference
        = ProjectChatRouter::detectReferencedProject(prompt, current);
    if (!reference)
        return;
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(reference->path);
    // A reference to a folder that is gone, or that the router does not take for an open scaffold
    // project, leaves the chat where it is. The normalized path serves these two checks, while the
    // switch gets the path as detected.
    if (QFileInfo::exists(normalized) && LocalIntentRouter::isOpenScaffoldProject(normalized))
        m_sessions.projectLock().switchChatToProject(reference->path, prompt, false, true);
}
