#pragma once

#include "models/FileTreeNode.h"
#include "views/workbench/SubProjectContext.h"
#include "views/workbench/SubProjectToolbarActions.h"

#include <QCoroTask>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class PanelResizeHandle;
class ProjectRegistry;
class QLabel;
class QStackedLayout;
class StudioPreferences;
class SubProjectListPane;
class SubProjectRunController;
class SubProjectRunToolbar;
class SubProjectStore;
class SubProjectTreeView;
class WindowsDeploymentService;
class WorkspaceStore;

// The sub-project column beside the code canvas: the sub-project list in a strip whose
// width the user drags (140...360, remembered), and beside it the run toolbar over the
// active project's file tree, or "Select a sub-project" while there is none. A file
// pressed in the tree opens in the canvas.
//
// The active project is worked out on the pool (it may look for an Xcode project two
// levels down) whenever the active entry, the open folder or the run state changes and
// at the start of every toolbar action, never while painting.
//
// The tree is the Files sidebar's: when the active project's folder is the open folder,
// or a folder its tree lists, the column shows the workspace's own nodes, which follow the
// disk and the agent's writes in place by the workspace's one refresh path (its folder
// watch and `followTreeChange`), and are looked up again whenever the workspace builds a
// new tree. A project outside the open folder's tree gets a tree built the same way
// (`ProjectFilesTree`) on the pool, built again when the workspace follows the disk. A
// newer reload wins: an older one's result is never shown. Main thread.
class SubProjectCanvasBridge : public QWidget {
    Q_OBJECT
public:
    // What the column acts through; none means the shared one, looked up when used.
    struct Services {
        ProjectRegistry* registry = nullptr;
        SubProjectRunController* runController = nullptr;
        WindowsDeploymentService* windows = nullptr;
        // Where the toolbar's distribution menu goes; none: SubProjectDistributionActions.
        SubProjectToolbarActions::DistributionRunner distribution;
        // Builds the tree of a project the workspace's tree does not list, on the pool;
        // none: SubProjectContext::loadTree.
        std::function<FileTreeNode::Ptr(const QString& projectPath)> treeLoader;
    };

    SubProjectCanvasBridge(WorkspaceStore& workspace, SubProjectStore& subProjects, StudioPreferences& preferences,
                           QWidget* parent = nullptr);
    SubProjectCanvasBridge(WorkspaceStore& workspace, SubProjectStore& subProjects, StudioPreferences& preferences,
                           Services services, QWidget* parent = nullptr);
    ~SubProjectCanvasBridge() override;

    static constexpr double kListMinimum = 140;
    static constexpr double kListMaximum = 360;
    // The list strip's width for a stored width: at most 360, then at least 140.
    static double listWidth(double stored);

    // The context as last worked out.
    const SubProjectContext& context() const { return m_context; }
    std::optional<QString> activeProjectPath() const { return m_context.activeProjectPath; }
    QString activeProjectType() const { return m_context.activeProjectType; }

    // Works the context out anew, shows it and answers it.
    QCoro::Task<SubProjectContext> resolveContext();
    // Shows the file tree of the active project anew.
    QCoro::Task<> reloadTree();
    // Whether the tree on show is the workspace's own (the Files sidebar's nodes).
    bool showsWorkspaceTree() const { return m_showsWorkspaceTree; }
    // Opens a file of the tree: as a tab, then in the canvas (an unreadable file as
    // empty text, its language by its extension), and brings the canvas to the front.
    QCoro::Task<> openFile(QUrl url);

    // Whether a context or tree is being worked out.
    bool isBusy() const { return m_busy > 0; }

    SubProjectListPane* list() const { return m_list; }
    PanelResizeHandle* handle() const { return m_handle; }
    SubProjectRunToolbar* toolbar() const { return m_toolbar; }
    SubProjectToolbarActions* actions() const { return m_actions; }
    SubProjectTreeView* tree() const { return m_tree; }
    QLabel* placeholder() const { return m_placeholder; }
    // True while "Select a sub-project" shows instead of the tree.
    bool showsPlaceholder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeRightPane(QWidget* parent);
    void applyContext(const SubProjectContext& context);
    void showToolbarState();
    void layOutList();
    void activeEntryChanged();
    void rootChanged();
    // The workspace built a new tree or followed the disk: the shared nodes are looked up
    // again, a tree of the column's own built again.
    void followWorkspaceTree(bool followedDisk);

    WorkspaceStore& m_workspace;
    SubProjectStore& m_subProjects;
    StudioPreferences& m_preferences;
    Services m_services;
    SubProjectContext m_context;
    SubProjectListPane* m_list = nullptr;
    PanelResizeHandle* m_handle = nullptr;
    SubProjectToolbarActions* m_actions = nullptr;
    SubProjectRunToolbar* m_toolbar = nullptr;
    QStackedLayout* m_body = nullptr;
    SubProjectTreeView* m_tree = nullptr;
    QLabel* m_placeholder = nullptr;
    quint64 m_contextGeneration = 0;
    quint64 m_treeGeneration = 0;
    int m_busy = 0;
    // The folder whose tree is on show (normalised), and whether the nodes are the workspace's.
    std::optional<QString> m_shownPath;
    bool m_showsWorkspaceTree = false;
    // The paths last seen, so that only a change of path reloads the tree.
    std::optional<QString> m_lastEntryPath;
    std::optional<QString> m_lastRootPath;
};
