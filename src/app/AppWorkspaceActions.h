#pragma once

#include "services/engine/common/EngineWorkspaceActions.h"

#include <QPointer>
#include <array>

class AgentEngine;
class MediaStore;
class WorkspaceStore;

// The engine's requests to the main window's workspace. It exists before the engine and
// the stores; the start-up wiring binds each request once the stores it needs exist.
// A request not bound yet, or whose store is gone, does nothing. Main thread.
class AppWorkspaceActions final : public EngineWorkspaceActions {
public:
    // The chat moved to a project: the workspace opens it without touching the chat and
    // shows the chats.
    void bindAlignWorkspaceToChat(WorkspaceStore& workspace);
    // A changed file reaches the workspace's file tree and editor.
    void bindFileMutated(WorkspaceStore& workspace);
    // The engine opened a project: the workspace shows it (a new or resumed chat only
    // while no run of `engine` is active), it is recorded and becomes the active
    // sub-project; a game shows the games panel.
    void bindOpenProject(WorkspaceStore& workspace, AgentEngine& engine);
    // Generated media joins `media`'s library, selected, with the media panel in front.
    void bindMediaGenerated(WorkspaceStore& workspace, MediaStore& media);
    // A browser tool brings the browser panel forward, loading its address when it has one.
    void bindBrowserAction(WorkspaceStore& workspace);
    void bindShowCanvas(WorkspaceStore& workspace);
    void bindShowTerminal(WorkspaceStore& workspace);
    // The chats panel in front and the chat index read again.
    void bindShowRepositories(WorkspaceStore& workspace);

    // The browser panel in front, loading `url` (even when it is the address shown).
    static void showInBrowser(WorkspaceStore& workspace, const QString& url);

    void fileMutated(const QString& path) override;
    void openProject(const QString& path, bool justScaffolded) override;
    void alignWorkspaceToChat(const QString& path) override;
    void mediaGenerated(const QString& path, const QString& toolName) override;
    void browserAction(const QString& url) override;
    void showCanvas(const std::optional<QString>& path, const QString& content, const QString& language) override;
    void showTerminal() override;
    void showRepositories() override;

private:
    enum Request { fileMutatedRequest, openProjectRequest, alignRequest, mediaRequest, browserRequest,
                   canvasRequest, terminalRequest, repositoriesRequest, requestCount };

    // The store each request was bound to.
    std::array<QPointer<WorkspaceStore>, requestCount> m_workspaces;
    QPointer<AgentEngine> m_engine;
    QPointer<MediaStore> m_media;
};
