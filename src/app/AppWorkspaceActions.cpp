/*
 * Turns the engine's requests into changes of the main window: opened folders, panels, browser
 * address, canvas and terminal. Each bind call fills one slot of `m_workspaces`, and the matching
 * request looks its store up there again every time it runs. The slots are weak pointers that
 * start null, so an unbound request and a destroyed store take the same early exit. Opening a
 * project goes further than the window and also updates the project registry and the saved
 * sub-project list.
 */
#include "app/AppWorkspaceActions.h"

#include "platform/Clock.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/MediaStore.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceStore.h"

#include <QFileInfo>

namespace {

// A panel an agent's step brings forward: the sidebar shows it, and the centre too unless
// the user is at work in the editor.
void offerPanel(WorkspaceStore& workspace, SidebarPanel panel)
{
    // `setSidebarPanel` leaves the centre column to the editor, while `selectPanel` may replace
    // what the user is working on there.
    if (workspace.editorHoldsCentre())
        workspace.setSidebarPanel(panel);
    else
        workspace.selectPanel(panel);
}

} // namespace

void AppWorkspaceActions::bindAlignWorkspaceToChat(WorkspaceStore& workspace)
{
    m_workspaces[alignRequest] = &workspace;
}

void AppWorkspaceActions::bindFileMutated(WorkspaceStore& workspace)
{
    m_workspaces[fileMutatedRequest] = &workspace;
}

void AppWorkspaceActions::bindOpenProject(WorkspaceStore& workspace, AgentEngine& engine)
{
    // The engine is kept beside the store because `openProject` has to ask whether a run is active
    // at the moment of the request, not at binding.
    m_workspaces[openProjectRequest] = &workspace;
    m_engine = &engine;
}

void AppWorkspaceActions::bindMediaGenerated(WorkspaceStore& workspace, MediaStore& media)
{
    m_workspaces[mediaRequest] = &workspace;
    m_media = &media;
}

void AppWorkspaceActions::bindBrowserAction(WorkspaceStore& workspace)
{
    m_workspaces[browserRequest] = &workspace;
}

void AppWorkspaceActions::bindShowCanvas(WorkspaceStore& workspace)
{
    m_workspaces[canvasRequest] = &workspace;
}

void AppWorkspaceActions::bindShowTerminal(WorkspaceStore& workspace)
{
    m_workspaces[terminalRequest] = &workspace;
}

void AppWorkspaceActions::bindShowRepositories(WorkspaceStore& workspace)
{
    m_workspaces[repositoriesRequest] = &workspace;
}

void AppWorkspaceActions::fileMutated(const QString& path)
{
    if (WorkspaceStore* store = m_workspaces[fileMutatedRequest])
        (void)store->agentDidModifyFile(path);
}

void AppWorkspaceActions::openProject(const QString& path, bool justScaffolded)
{
    WorkspaceStore* store = m_workspaces[openProjectRequest];
    // Both are checked before anything changes, so a missing engine or window leaves the registry
    // and the sub-projects untouched too.
    if (!m_engine || !store)
        return;
    // While a run is active the folder opens without touching its chat.
    const bool idle = !m_engine->live().isRunning() && !m_engine->runs().foregroundBusy();
    // The flags are resume chat and new chat. Idle and just scaffolded gives true, true; idle with
    // an existing project gives true, false; during a run both are false, whatever
    // `justScaffolded` says.
    store->openProjectFolder(path, idle, idle && justScaffolded);

    const QString name = QFileInfo(path).fileName();
    ProjectRegistry::shared().record(name, path, QStringLiteral("project"), true);

    // The sub-project list is compared by normalized path, so the new entry has to carry that form
    // for the duplicate test below to work.
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    SubProjectStore& subProjects = SubProjectStore::shared();
    const SubProjectEntry entry{name, normalized, QStringLiteral("apple_app"), Clock::shared().now()};
    QList<SubProjectEntry> entries;
    entries.append(entry);
    // Rebuilds the list with the opened project first and any older entry of the same path left
    // out. With A, B, C stored, opening B gives B, A, C, and B takes the new name and time.
    for (const SubProjectEntry& existing : subProjects.subProjects()) {
        if (existing.path != normalized)
            entries.append(existing);
    }
    subProjects.setSubProjects(entries);
    // Follows the new list, so the active entry is one the list contains; saving comes last to
    // cover both changes.
    subProjects.setActiveSubProject(entry);
    subProjects.save();

    ProjectRegistry::shared().record(name, normalized, QStringLiteral("apple_app"), true);
    // The whole path is searched and case counts: /work/SpaceGame/app brings up the games panel,
    // /work/spacegame the chats.
    const bool games = path.contains(QStringLiteral("Game"));
    offerPanel(*store, games ? SidebarPanel::games : SidebarPanel::chats);
}

void AppWorkspaceActions::alignWorkspaceToChat(const QString& path)
{
    WorkspaceStore* store = m_workspaces[alignRequest];
    if (!store)
        return;
    // Both flags stay false because the chat is what asked for the move; resuming or starting
    // another one here would take the user away from it.
    store->openProjectFolder(path, /*resumeChat=*/false, /*newChat=*/false);
    store->selectPanel(SidebarPanel::chats);
}

void AppWorkspaceActions::mediaGenerated(const QString& path, const QString& toolName)
{
    WorkspaceStore* store = m_workspaces[mediaRequest];
    // Library and window are separate objects with separate lifetimes, so either one missing ends
    // the request.
    if (!store || !m_media)
        return;
    // Added before the panel is offered, so the panel comes forward with the new item already in
    // the library.
    m_media->addGenerated(path, toolName);
    offerPanel(*store, SidebarPanel::media);
}

void AppWorkspaceActions::browserAction(const QString& url)
{
    WorkspaceStore* store = m_workspaces[browserRequest];
    if (!store)
        return;
    // With no address the panel just comes forward: neither the stored address nor the page is
    // touched.
    if (url.isEmpty()) {
        store->selectPanel(SidebarPanel::browser);
        return;
    }
    showInBrowser(*store, url);
}

void AppWorkspaceActions::showInBrowser(WorkspaceStore& workspace, const QString& url)
{
    workspace.setBrowserURL(url);
    workspace.selectPanel(SidebarPanel::browser);
    // The address is set first, so the navigation asked for here has the new one to load. The
    // explicit request is what reloads an address that has not changed.
    workspace.requestBrowserNavigate();
}

void AppWorkspaceActions::showCanvas(const std::optional<QString>& path, const QString& content,
                                     const QString& language)
{
    if (WorkspaceStore* store = m_workspaces[canvasRequest])
        store->offerCanvas(path, content, language);
}

void AppWorkspaceActions::showTerminal()
{
    if (WorkspaceStore* store = m_workspaces[terminalRequest])
        store->showLiveTerminal();
}

void AppWorkspaceActions::showRepositories()
{
    WorkspaceStore* store = m_workspaces[repositoriesRequest];
    if (!store)
        return;
    store->selectPanel(SidebarPanel::chats);
    // A long history is read on the pool: the chat that asked for the list goes on at once.
    (void)ChatSessionStore::shared().refreshIndex();
}
