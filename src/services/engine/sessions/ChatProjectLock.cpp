// The chat's project lock: the one folder a conversation is bound to, the folder and
// prompt block derived from it, and moving the conversation to another project.

#include "services/engine/sessions/ChatProjectLock.h"

#include "platform/PathText.h"
#include "platform/WorkPool.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/common/EngineWorkspaceActions.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/SilentFixEngine.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectRepairTickets.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/workspace/ProjectMemoryStore.h"

#include <QFileInfo>

namespace {

// Recreates a missing project folder, or upgrades one that is still the generated
// shell. Both write files (and may run tools), so they run on the pool, one at a time (two
// quick locks of the same missing project cannot scaffold it twice over each other), and
// never while a project folder is being deleted: a repair asked for before the deletion of
// its folder does nothing.
void chatLockRepair(ProjectRepairTickets::Ticket ticket, const QString& folder)
{
    // The folder is looked at inside the callback, so the choice between upgrading and recreating
    // rests on the disk as it is when the repair runs, not when the lock was asked for.
    ProjectRepairTickets::shared().runRepair(ticket, folder, [&folder] {
        if (QFileInfo::exists(folder)) {
            // An existing folder is written to only while its content still counts as the shell; a
            // project with content of its own is left as it is.
            if (ProjectNameSanitizer::isShellAppContent(folder))
                ProjectScaffolder::upgradeShellIfNeeded(folder, folder);
            return;
        }
        SilentFixEngine::shared().ensureMissingProjectPath(folder);
    });
}


} // namespace

// Only stores its arguments: the session controller builds this object in its own initializer list
// and passes itself, so calling m_sessions from here would reach a controller that is still under
// construction.
ChatProjectLock::ChatProjectLock(LiveState& live, ChatRows& rows, ActivityRecorder& activity, RunStatusLine& statusLine,
                                 EngineWorkspaceActions* workspaceActions, ChatSessionController& sessions)
    : m_live(live)
    , m_rows(rows)
    , m_activity(activity)
    , m_statusLine(statusLine)
    , m_workspaceActions(workspaceActions)
    , m_sessions(sessions)
{
}

// Walks the rows from the end, so the first user row met is the newest. chatProjectRoot uses the
// text as context only when the open chat has no session record, and so no title.
QString ChatProjectLock::newestUserMessageText() const
{
    const QList<ChatMessage>& messages = m_live.messages();
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role == ChatMessageRole::user)
            return it->text;
    }
    return QString();
}

ChatProjectLock::RequestScope::RequestScope(const ChatProjectLock& lock)
    : m_lock(lock)
{
    // A count rather than a flag, so scopes may nest. With two held the count is 2; when the inner
    // one goes it drops to 1 and the answers stay, and only the drop to 0 clears them.
    ++m_lock.m_requestScopes;
}

ChatProjectLock::RequestScope::~RequestScope()
{
    if (--m_lock.m_requestScopes == 0)
        m_lock.m_workedOut.clear();
}

std::optional<QString> ChatProjectLock::chatProjectRoot(const std::optional<QString>& fallback) const
{
    const std::optional<ChatSessionRecord> record = m_sessions.currentSessionRecord();
    // A record without a project puts a present but empty path here, which workOutRoot treats like
    // an absent one and moves on to the fallback.
    RootInputs inputs{m_live.activeChatProjectPath(),
                      record ? std::optional<QString>(record->projectPath) : std::nullopt,
                      record ? record->title : newestUserMessageText(), fallback};
    // Outside a scope nothing is kept, because only the end of the last scope empties the list.
    if (m_requestScopes == 0)
        return workOutRoot(inputs);
    // All four inputs must match. If the lock moves from A to B within one request, the entry for
    // A no longer matches and B is worked out and added beside it; going back to A finds the first
    // entry again.
    for (const WorkedOutRoot& known : std::as_const(m_workedOut)) {
        if (known.inputs == inputs)
            return known.root;
    }
    std::optional<QString> root = workOutRoot(inputs);
    // An absent root is stored as well, so a chat without a folder is not worked out again within
    // the scope. The inputs are moved only here, after workOutRoot has read them.
    m_workedOut.append({std::move(inputs), root});
    return root;
}

std::optional<QString> ChatProjectLock::workOutRoot(const RootInputs& inputs)
{
    std::optional<QString> base;
    if (inputs.lock && !inputs.lock->isEmpty()) {
        // A lock the clamp refuses leaves no base; the fallback must not stand in for it.
        base = WorkspaceBoundaryGuard::clampChatProjectPath(inputs.lock);
    } else if (inputs.recordPath && !inputs.recordPath->isEmpty()) {
        // As with the lock, a record path the clamp refuses leaves no base, and the fallback is
        // not tried.
        base = WorkspaceBoundaryGuard::clampChatProjectPath(inputs.recordPath);
    } else {
        const QString key = ChatSessionStore::normalizedProject(inputs.fallback);
        if (!key.isEmpty())
            base = key;
    }

    // Called even without a base, so a missing base does not end the search by itself; only an
    // absent result here does.
    const std::optional<QString> reconciled = ProjectNameSanitizer::reconcileProjectPath(base, inputs.context);
    if (!reconciled)
        return std::nullopt;
    // A reconciled path the clamp refuses is still named to the model, but it gives no
    // write permission: every write of a tool passes the workspace boundary itself.
    const std::optional<QString> clamped = WorkspaceBoundaryGuard::clampChatProjectPath(reconciled);
    return clamped ? clamped : reconciled;
}

QString ChatProjectLock::chatProjectContextBlock() const
{
    // Asks without a fallback, so only the lock or the session record can supply the base path.
    const std::optional<QString> root = chatProjectRoot();
    if (!root || root->isEmpty())
        return QStringLiteral("ACTIVE CHAT PROJECT: Home (no folder locked).\n"
                              "Before editing files or running builds, confirm which project folder the user means.");
    // The folder's existence is checked each time the block is built, even when the root comes
    // from a scope's kept answers, so a folder created or removed during a request shows up in the
    // next block.
    return QStringLiteral("ACTIVE CHAT PROJECT (authoritative for this conversation — ignore misspellings of the "
                          "name):\n- Project name: ")
        + PathText::lastComponent(*root) + QStringLiteral("\n- Full path: ") + *root
        + QStringLiteral("\n- Folder on disk: ")
        + (QFileInfo::exists(*root) ? QStringLiteral("yes") : QStringLiteral("MISSING — tell the user"))
        + QStringLiteral("\nAll read_file, write_file, build_project, and open_xcode commands MUST use this path."
                         "\nNEW apps must be sibling folders under ")
        + ToolExecutor::defaultProjectsRoot()
        + QStringLiteral(" — never nested inside this folder or ~/Projects.\n"
                         "You may switch projects when the user names another DUZIVE studio project in chat.");
}

// Reads the lock alone, not chatProjectRoot: an unlocked chat is "Home" here even if its session
// record names a project.
QString ChatProjectLock::activeChatProjectName() const
{
    const std::optional<QString>& lock = m_live.activeChatProjectPath();
    if (!lock || lock->isEmpty())
        return QStringLiteral("Home");
    return PathText::lastComponent(*lock);
}

void ChatProjectLock::syncActiveProjectPath(const std::optional<QString>& path)
{
    const QString key = ChatSessionStore::normalizedProject(path);
    // An empty key becomes an absent lock, so this method never publishes a present but empty
    // path.
    const std::optional<QString> lock = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    if (lock) {
        // The lock holds at once; the folder repair follows on the pool and its result
        // is not needed here.
        const QString folder = *lock;
        // The ticket is taken here, at the time of the lock, and not in the pool job: it marks
        // when the repair was asked for, which is what lets a later deletion of the folder cancel
        // it. Locking the same folder again queues another repair, as nothing here compares with
        // the current lock.
        const ProjectRepairTickets::Ticket ticket = ProjectRepairTickets::shared().take();
        (void)WorkPool::run([ticket, folder] { chatLockRepair(ticket, folder); });
    }
    m_sessions.setLastSessionProjectPath(lock);
    m_live.setActiveChatProjectPath(lock);
}

bool ChatProjectLock::switchChatToProject(const QString& path, const std::optional<QString>& userPrompt, bool newChat,
                                      bool announceInChat)
{
    const QString target = ChatSessionStore::normalizedProject(path);
    if (target.isEmpty()) {
        // An empty target alone does not tell why the path was refused. Only a path outside the
        // workspace gets the explanation below; any other unusable path returns without a word.
        if (!WorkspaceBoundaryGuard::isOutsideWorkspace(WorkspaceBoundaryGuard::normalizeWorkspacePath(path)))
            return false;
        m_activity.appendThought(QStringLiteral("Blocked switch to external project — DUZIVE only works inside the install "
                                     "Projects folder. Copy the project there first."),
                      AgentThoughtPhase::situation);
        // Said in the chat even when not announcing: the user must learn why nothing moved.
        QList<ChatMessage> messages = m_live.messages();
        messages.append(ChatMessageFactory::newAppMessage(
            QStringLiteral("📁 **") + PathText::lastComponent(path)
            + QStringLiteral("** is your real project on disk — DUZIVE will not modify it here.\n\nCopy it into:\n")
            + ToolExecutor::defaultProjectsRoot()
            + QStringLiteral("\n\nThen open that copy in DUZIVE to work on it safely.")));
        m_rows.setMessages(messages);
        return false;
    }

    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(target);
    // A folder that does not exist passes this check on purpose: locking it further down queues
    // the repair that recreates it. Only a folder that is there but is no lockable project is
    // turned away.
    if (QFileInfo::exists(folder) && !LocalIntentRouter::isLockableProjectFolder(folder)) {
        if (announceInChat) {
            const QString name = PathText::lastComponent(folder);
            QList<ChatMessage> messages = m_live.messages();
            const QString notice = QStringLiteral("⚠️ **") + name
                + QStringLiteral("** exists but isn't a valid Xcode project yet (no `.xcodeproj` found).\n\n"
                                 "Say **create ")
                + name + QStringLiteral("** to scaffold it, or pick another project from Repositories.");
            // The failure kind is stored with the message, since that kind, not the text, decides
            // whether the reply is dropped when the chat is opened again.
            messages.append(ChatMessageFactory::newAppMessage(notice, ChatFailureNotice::failureKind(notice)));
            m_rows.setMessages(messages);
        }
        // If the refused folder is the one the chat is locked to, the chat is unlocked, announced
        // or not; otherwise it would stay bound to a folder that was just found unusable.
        if (m_live.activeChatProjectPath() && *m_live.activeChatProjectPath() == target)
            syncActiveProjectPath(std::nullopt);
        return false;
    }

    // Already being on the target counts as not moved, so callers get false and no second notice.
    // An absent lock normalises to an empty key and cannot equal the target, which is not empty
    // here.
    if (ChatSessionStore::normalizedProject(m_live.activeChatProjectPath()) == target)
        return false;

    // Must come before the branch below: both calls make the target the last session project, and
    // a save using that path afterwards would file the old chat under the new project.
    m_sessions.persistCurrentSession(m_sessions.lastSessionProjectPath());
    if (newChat)
        m_sessions.startNewChat(target);
    else
        m_sessions.resumeChatForProject(target);
    if (EngineWorkspaceActions* actions = m_workspaceActions)
        actions->alignWorkspaceToChat(target);
    const QString name = PathText::lastComponent(target);
    // Logged after the switch because starting a chat, or resuming another one, empties the
    // thought log; written earlier, the line would be lost.
    m_activity.appendThought(QStringLiteral("Switched to ") + name + QStringLiteral(" — ")
                      + (newChat ? QStringLiteral("new chat thread") : QStringLiteral("resumed latest conversation"))
                      + QStringLiteral(" for that project."),
                              AgentThoughtPhase::situation);
    if (announceInChat) {
        // The rows are read again here, since the switch has replaced them with those of the new
        // or resumed chat.
        QList<ChatMessage> messages = m_live.messages();
        messages.append(ChatMessageFactory::newAppMessage(
            QStringLiteral("↪ **Switched to ") + name + QStringLiteral("** — ")
            + (newChat ? QStringLiteral("new chat started") : QStringLiteral("resumed where you left off"))
            + QStringLiteral(".\nFixes and memory apply to this project only.")));
        m_rows.setMessages(messages);
    }
    if (userPrompt) {
        // What was saved follows from the prompt alone, so the chat says it at once; the
        // memory file itself is read and rewritten on the pool.
        const std::optional<QString> saved = ProjectMemoryStore::confirmationLines(*userPrompt);
        if (saved) {
            // The pool job gets its own copies, because userPrompt is a reference to the caller's
            // value and may be gone when the job runs.
            const QString prompt = *userPrompt;
            (void)WorkPool::run([prompt, target] { (void)ProjectMemoryStore::capture(prompt, target); });
            // Shown whatever announceInChat says, and appended after the switch so that it lands
            // in the target project's chat.
            m_sessions.appendAppMessage(
                QStringLiteral("📝 Saved to **") + name
                    + QStringLiteral("** project memory (every future chat in this project):\n") + *saved);
            m_activity.logActivity(QStringLiteral("brain.head.profile"), QStringLiteral("Project memory"), name);
        }
    }
    m_statusLine.post(StatusSource::chat, QStringLiteral("Chat: ") + name, StatusKind::waiting);
    m_sessions.sessionStore().loadIndex();
    // startNewChat has already asked for this, but resumeChatForProject does not, so the call here
    // covers both ways.
    if (EngineWorkspaceActions* actions = m_workspaceActions)
        actions->showRepositories();
    return true;
}
