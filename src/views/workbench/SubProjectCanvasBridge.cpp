/*
 * Keeps the column's toolbar, placeholder and file tree in step with the active sub-project and
 * the open folder. Signals from the stores start resolveContext or reloadTree; both copy the state
 * they need, work on the pool and come back to the main thread, where a generation counter decides
 * whether the result may still be shown. applyContext then sets the page and the toolbar, while
 * the tree is either the workspace's own nodes or one built for this column.
 */
#include "views/workbench/SubProjectCanvasBridge.h"

#include "platform/RunBlocking.h"
#include "platform/Utf8File.h"
#include "services/foundation/StudioPreferences.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/SyntaxLanguage.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/PanelResizeHandle.h"
#include "views/workbench/SubProjectListPane.h"
#include "views/workbench/SubProjectRunToolbar.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "views/workbench/SubProjectToolbarActions.h"
#include "views/workbench/SubProjectTreeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QStackedLayout>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A context and the folder of its project as the trees name it, worked out on the pool.
struct ResolvedSubProject {
    SubProjectContext context;
    std::optional<QString> folder;
};

std::optional<QString> pathOf(const std::optional<QUrl>& url)
{
    return url ? std::optional<QString>(url->toLocalFile()) : std::nullopt;
}

} // namespace

SubProjectCanvasBridge::SubProjectCanvasBridge(WorkspaceStore& workspace, SubProjectStore& subProjects,
                                               StudioPreferences& preferences, QWidget* parent)
    : SubProjectCanvasBridge(workspace, subProjects, preferences, Services(), parent)
{
}

SubProjectCanvasBridge::SubProjectCanvasBridge(WorkspaceStore& workspace, SubProjectStore& subProjects,
                                               StudioPreferences& preferences, Services services, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_subProjects(subProjects)
    , m_preferences(preferences)
    , m_services(services)
{
    StudioStyle::setBackground(this, StudioTheme::sidebar());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // A QCoro task starts running when it is called and goes on after its Task object is dropped,
    // so the (void) calls here launch work without waiting for it.
    m_list = new SubProjectListPane(subProjects, workspace, services.registry, [this] { (void)reloadTree(); }, this);
    row->addWidget(m_list);
    PanelResizeHandle::Binding binding;
    binding.get = [this] { return m_preferences.subProjectTreeWidth(); };
    binding.set = [this](double width) { m_preferences.setSubProjectTreeWidth(width); };
    m_handle = new PanelResizeHandle(PanelResizeHandle::Edge::leading, binding, kListMinimum, kListMaximum, this);
    row->addWidget(m_handle);

    SubProjectToolbarActions::Services actionServices{&subProjects, &workspace, services.runController,
                                                      services.windows, services.distribution};
    // Must exist before makeRightPane runs, which dereferences m_actions to build the toolbar.
    m_actions = new SubProjectToolbarActions(actionServices, [this] { return resolveContext(); }, this);
    row->addWidget(makeRightPane(this), 1);

    connect(&preferences, &StudioPreferences::subProjectTreeWidthChanged, this, &SubProjectCanvasBridge::layOutList);
    connect(&subProjects, &SubProjectStore::activeSubProjectChanged, this, &SubProjectCanvasBridge::activeEntryChanged);
    connect(&workspace, &WorkspaceStore::rootURLChanged, this, &SubProjectCanvasBridge::rootChanged);
    // One tree: the workspace's nodes, looked up again when it builds a new one, and
    // what its watch follows on disk reaches a tree of the column's own too.
    connect(&workspace, &WorkspaceStore::treeRootChanged, this, [this] { followWorkspaceTree(false); });
    connect(&workspace, &WorkspaceStore::treeFollowedDisk, this, [this] { followWorkspaceTree(true); });
    connect(&subProjects, &SubProjectStore::runStateChanged, this, [this] {
        showToolbarState();
        (void)resolveContext();
    });
    connect(m_actions, &SubProjectToolbarActions::portWritten, this, [this] { (void)resolveContext(); });
    // The paths are recorded now so that a later signal carrying the same path does not count as a
    // change. No tree is loaded here; the first show does that.
    const std::optional<SubProjectEntry>& active = subProjects.activeSubProject();
    m_lastEntryPath = active ? std::optional<QString>(active->path) : std::nullopt;
    m_lastRootPath = pathOf(workspace.rootURL());
    layOutList();
    // The context is still the default one without a project path, so the column starts on the
    // placeholder.
    applyContext(m_context);
}

SubProjectCanvasBridge::~SubProjectCanvasBridge() = default;

QWidget* SubProjectCanvasBridge::makeRightPane(QWidget* parent)
{
    auto* pane = new QWidget(parent);
    pane->setMinimumWidth(int(kListMinimum));
    // Ignored takes the toolbar's and the tree's preferred width out of the row's layout, leaving
    // the minimum above as the pane's lower limit.
    pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QWidget(pane);
    StudioStyle::setBackground(strip, StudioTheme::panel());
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(8, 8, 8, 8);
    stripRow->setSpacing(6);
    m_toolbar = new SubProjectRunToolbar(*m_actions, strip);
    stripRow->addWidget(m_toolbar, 1);
    column->addWidget(strip);
    column->addWidget(StudioStyle::dividerLine(pane));

    m_body = new QStackedLayout;
    m_tree = new SubProjectTreeView(pane);
    QPointer<SubProjectCanvasBridge> self(this);
    m_tree->setOnOpen([self](const QUrl& url) {
        if (self)
            (void)self->openFile(url);
    });
    m_body->addWidget(m_tree);
    m_placeholder = new QLabel(QStringLiteral("Select a sub-project"), pane);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setFont(StudioFonts::caption());
    StudioStyle::setForeground(m_placeholder, StudioTheme::muted());
    m_body->addWidget(m_placeholder);
    column->addLayout(m_body, 1);
    return pane;
}

// Caps first, then raises: 500 becomes 360 and stays there, 90 passes the cap and becomes 140.
double SubProjectCanvasBridge::listWidth(double stored)
{
    return std::max(std::min(stored, kListMaximum), kListMinimum);
}

void SubProjectCanvasBridge::layOutList()
{
    m_list->setFixedWidth(int(std::lround(listWidth(m_preferences.subProjectTreeWidth()))));
}

bool SubProjectCanvasBridge::showsPlaceholder() const
{
    return m_body->currentWidget() == m_placeholder;
}

void SubProjectCanvasBridge::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a minimised window being restored;
    // only a show made by the program reloads the tree.
    if (!event->spontaneous())
        (void)reloadTree();
}

void SubProjectCanvasBridge::activeEntryChanged()
{
    const std::optional<SubProjectEntry>& active = m_subProjects.activeSubProject();
    const std::optional<QString> path = active ? std::optional<QString>(active->path) : std::nullopt;
    if (path == m_lastEntryPath) {
        // The same folder under another name or kind: the Windows test may differ.
        (void)resolveContext();
        return;
    }
    m_lastEntryPath = path;
    (void)reloadTree();
}

void SubProjectCanvasBridge::rootChanged()
{
    const std::optional<QString> path = pathOf(m_workspace.rootURL());
    if (path == m_lastRootPath)
        return;
    m_lastRootPath = path;
    (void)reloadTree();
}

void SubProjectCanvasBridge::applyContext(const SubProjectContext& context)
{
    m_context = context;
    m_body->setCurrentWidget(context.activeProjectPath ? static_cast<QWidget*>(m_tree) : m_placeholder);
    showToolbarState();
}

void SubProjectCanvasBridge::showToolbarState()
{
    m_toolbar->display(m_context, m_subProjects.runState());
}

QCoro::Task<SubProjectContext> SubProjectCanvasBridge::resolveContext()
{
    // The newest request wins the display: if request 5 finishes after request 6 was started, 5 no
    // longer equals the counter and is not applied. Its caller still gets the context it asked
    // for.
    const quint64 generation = ++m_contextGeneration;
    // Copies, because the lambda runs on a pool thread while the stores may change on the main
    // thread.
    const std::optional<SubProjectEntry> active = m_subProjects.activeSubProject();
    const std::optional<QUrl> root = m_workspace.rootURL();
    ++m_busy;
    auto resolve = [active, root] { return SubProjectContext::resolve(active, root); };
    const SubProjectContext context = co_await runBlocking(this, std::move(resolve));
    --m_busy;
    if (generation == m_contextGeneration)
        applyContext(context);
    co_return context;
}

void SubProjectCanvasBridge::followWorkspaceTree(bool followedDisk)
{
    // Nothing to follow before the first reload has got its folder, or while there is no active
    // project.
    if (!m_shownPath)
        return;
    if (const FileTreeNode::Ptr shared = m_workspace.listedFolderNode(*m_shownPath)) {
        // The same node object means the workspace built no new tree for this folder, so the view
        // is left as it is.
        if (shared != m_tree->shownFolder())
            m_tree->showFolder(shared);
        m_showsWorkspaceTree = true;
        return;
    }
    // The workspace no longer lists the folder (another folder opened, the folder gone), or
    // the column's own tree is behind the disk.
    if (m_showsWorkspaceTree || (followedDisk && isVisible()))
        (void)reloadTree();
}

QCoro::Task<> SubProjectCanvasBridge::reloadTree()
{
    const quint64 generation = ++m_treeGeneration;
    // Raising the context counter too outdates any resolveContext still under way. The reverse
    // does not hold: a resolveContext started during this reload outdates its context but not its
    // tree, which is why the two results are checked separately.
    const quint64 contextGeneration = ++m_contextGeneration;
    const std::optional<SubProjectEntry> active = m_subProjects.activeSubProject();
    const std::optional<QUrl> root = m_workspace.rootURL();
    ++m_busy;
    auto resolve = [active, root] {
        ResolvedSubProject resolved{SubProjectContext::resolve(active, root), std::nullopt};
        if (resolved.context.activeProjectPath)
            resolved.folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(*resolved.context.activeProjectPath);
        return resolved;
    };
    const ResolvedSubProject resolved = co_await runBlocking(this, std::move(resolve));
    if (contextGeneration == m_contextGeneration)
        applyContext(resolved.context);
    // An outdated reload leaves before writing m_shownPath, which belongs to the newer one. Every
    // exit has to lower m_busy once, or isBusy would stay true.
    if (generation != m_treeGeneration) {
        --m_busy;
        co_return;
    }
    m_shownPath = resolved.folder;
    FileTreeNode::Ptr shared = resolved.folder ? m_workspace.listedFolderNode(*resolved.folder) : nullptr;
    // Either the workspace lists the folder and its nodes are shared, or there is no folder and
    // the tree view is handed null behind the placeholder. Neither needs a build.
    if (shared || !resolved.folder) {
        m_showsWorkspaceTree = bool(shared);
        m_tree->showFolder(std::move(shared));
        --m_busy;
        co_return;
    }
    // Copied into a local so that the lambda on the pool never reads a member of this widget.
    const auto loader = m_services.treeLoader ? m_services.treeLoader
                                              : decltype(m_services.treeLoader)(&SubProjectContext::loadTree);
    // A QObject can be moved only from the thread it lives in, so the nodes are pushed to the main
    // thread by the pool thread that built them, before they are returned. A loader may answer
    // null, which is passed on.
    QThread* const mainThread = thread();
    auto build = [loader, folder = *resolved.folder, mainThread] {
        FileTreeNode::Ptr tree = loader(folder);
        if (tree)
            tree->moveTreeToThread(mainThread);
        return tree;
    };
    FileTreeNode::Ptr own = co_await runBlocking(this, std::move(build));
    --m_busy;
    // The second wait gave other reloads time to start, so the generation is checked again before
    // anything is shown.
    if (generation != m_treeGeneration)
        co_return;
    // The workspace may have come to list the folder while the column built it.
    if (FileTreeNode::Ptr sharedNow = m_workspace.listedFolderNode(*resolved.folder)) {
        m_showsWorkspaceTree = true;
        m_tree->showFolder(std::move(sharedNow));
        co_return;
    }
    m_showsWorkspaceTree = false;
    m_tree->showFolder(std::move(own));
}

// The address is taken by value: the coroutine keeps its own copy across the waits, where a
// reference could outlive the caller's object.
QCoro::Task<> SubProjectCanvasBridge::openFile(QUrl url)
{
    QPointer<SubProjectCanvasBridge> self(this);
    // Held in the coroutine's frame, so the steps after the first wait need no member of this
    // column, which may be gone by then.
    WorkspaceStore& workspace = m_workspace;
    co_await workspace.openFile(url);
    const QString path = url.toLocalFile();
    auto read = [path] { return Utf8File::read(path).value_or(QString()); };
    // Awaited on the workspace, which outlives this column.
    const QString text = co_await runBlocking(&workspace, std::move(read));
    // The panel is switched last, once path, text and language all belong to the new file.
    workspace.setCanvasPath(path);
    workspace.setCanvasContent(text);
    workspace.setCanvasLanguage(label(syntaxLanguageFrom(path)));
    workspace.setMainPanel(MainPanel::canvas);
}
