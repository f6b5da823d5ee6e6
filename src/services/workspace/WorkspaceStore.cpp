#include "services/workspace/WorkspaceStore.h"

#include "platform/PathText.h"
#include "platform/UserDefaults.h"
#include "services/docs/ProjectDocStore.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/foundation/StudioPreferences.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/workspace/SyntaxLanguage.h"
#include "services/workspace/WorkspaceFolderWatcher.h"
#include "services/workspace/WorkspaceSettings.h"

#include <QTimer>
#include <algorithm>


WorkspaceStore::WorkspaceStore(QObject* parent)
    : WorkspaceStore(StudioPreferences::shared(), UserDefaults::standard(), parent)
{
}

WorkspaceStore::WorkspaceStore(StudioPreferences& preferences, UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_preferences(&preferences)
    , m_defaults(&defaults)
    , m_browserURL(WorkspaceSettings::browserStartURL.value(defaults))
{
    ProjectDiscovery::migratePrefs();
    // Whatever changes the open folder on disk (a command, a build, another program)
    // reaches the tree without a refresh.
    m_folderWatcher = new WorkspaceFolderWatcher(this);
    connect(m_folderWatcher, &WorkspaceFolderWatcher::foldersChanged, this, &WorkspaceStore::followFolderListings);
    // A tree is read before its folders can be watched: what was written into them in
    // between is heard by nobody, so each folder newly watched is listed once more.
    connect(this, &WorkspaceStore::treeRootChanged, this, [this] { followFolderListings(watchListedFolders()); });
    // The Changes panel follows the repository as the tree follows the folder: whatever
    // changes a listed folder or the git folder brings a read of the repository.
    m_gitDirWatcher = new WorkspaceFolderWatcher(this);
    m_repositoryChangeQuiet = new QTimer(this);
    m_repositoryChangeQuiet->setSingleShot(true);
    m_repositoryChangeQuiet->setInterval(kRepositoryChangeQuietMs);
    connect(m_repositoryChangeQuiet, &QTimer::timeout, this, [this] { (void)refreshGitAfterWrites(); });
    connect(m_folderWatcher, &WorkspaceFolderWatcher::foldersChanged, this, [this](const QStringList& folders) {
        const QString root = m_rootURL ? m_rootURL->toLocalFile() : QString();
        const bool inside = std::any_of(folders.cbegin(), folders.cend(), [&root](const QString& folder) {
            return !root.isEmpty() && PathText::liesUnder(folder, root);
        });
        if (inside)
            followRepositoryChange();
    });
    connect(m_gitDirWatcher, &WorkspaceFolderWatcher::foldersChanged, this, &WorkspaceStore::followRepositoryChange);
    // The documentation of the open folder is written on the pool after it opened, into
    // its "Docs" folder, with no agent write to tell the tree.
    connect(&ProjectDocStore::shared(), &ProjectDocStore::lastGeneratedAtChanged, this, [this] {
        if (!m_rootURL)
            return;
        const QString root = m_rootURL->toLocalFile();
        if (ProjectDocStore::shared().lastGeneratedAt().contains(WorkspaceBoundaryGuard::normalizeWorkspacePath(root)))
            followTreeChange(PathText::join(root, QStringLiteral("Docs")));
    });
}

QString WorkspaceStore::defaultProjectTitle()
{
    return QStringLiteral("DUZIVE");
}

void WorkspaceStore::setRootURL(const std::optional<QUrl>& root)
{
    m_rootURL = root;
    Q_EMIT rootURLChanged();
}

void WorkspaceStore::setProjectTitle(const QString& title)
{
    m_projectTitle = title;
    Q_EMIT projectTitleChanged();
}

void WorkspaceStore::setTabs(const QList<EditorTab>& tabs)
{
    m_tabs = tabs;
    Q_EMIT tabsChanged();
}

void WorkspaceStore::setActiveTabID(const std::optional<QUuid>& id)
{
    m_activeTabID = id;
    Q_EMIT activeTabIDChanged();
}

void WorkspaceStore::setSidebarPanel(SidebarPanel panel)
{
    m_sidebarPanel = panel;
    Q_EMIT sidebarPanelChanged();
}

void WorkspaceStore::openInCanvas(const std::optional<QString>& path, const QString& content,
                                  const QString& language)
{
    fillCanvas(path, content, language);
    setMainPanel(MainPanel::canvas);
}

void WorkspaceStore::fillCanvas(const std::optional<QString>& path, const QString& content,
                                const QString& language)
{
    setCanvasPath(path);
    setCanvasContent(content);
    if (!language.isEmpty())
        setCanvasLanguage(language);
    else if (path)
        setCanvasLanguage(label(syntaxLanguageFrom(path)));
    else
        setCanvasLanguage(QStringLiteral("Plain Text"));
}

void WorkspaceStore::requestNewTerminal()
{
    Q_EMIT newTerminalRequested();
    selectPanel(SidebarPanel::terminal);
}

void WorkspaceStore::selectPanel(SidebarPanel panel)
{
    setSidebarPanel(panel);
    switch (panel) {
    case SidebarPanel::browser:
        setMainPanel(MainPanel::browser);
        return;
    case SidebarPanel::terminal:
        setMainPanel(MainPanel::terminal);
        return;
    case SidebarPanel::media:
        setMainPanel(MainPanel::media);
        return;
    case SidebarPanel::games:
        setMainPanel(MainPanel::games);
        return;
    default:
        break;
    }
    // A panel that lives in the sidebar alone leaves the centre as it is: choosing Changes or
    // Files is no reason to leave the terminal, the browser or the canvas the user works in.
    // Opening one of its entries (a file, a diff) brings the editor forward.
    if (panel == SidebarPanel::files)
        (void)reloadTree();
}

void WorkspaceStore::showLiveTerminal()
{
    // A canvas on show keeps the centre: a run that writes a file and then runs a command,
    // step after step, would otherwise flip the centre between the two at every step. The
    // command's output still shows, in the output panel under the canvas.
    if (m_mainPanel != MainPanel::canvas)
        offerMainPanel(MainPanel::terminal);
    m_preferences->setCenterOutputPanelVisible(true);
}

void WorkspaceStore::setCanvasPath(const std::optional<QString>& path)
{
    m_canvasPath = path;
    Q_EMIT canvasPathChanged();
}

void WorkspaceStore::setCanvasContent(const QString& content)
{
    m_canvasContent = content;
    Q_EMIT canvasContentChanged();
}

void WorkspaceStore::setCanvasLanguage(const QString& language)
{
    m_canvasLanguage = language;
    Q_EMIT canvasLanguageChanged();
}

void WorkspaceStore::setMainPanel(MainPanel panel)
{
    m_mainPanel = panel;
    Q_EMIT mainPanelChanged();
}

void WorkspaceStore::setBrowserURL(const QString& url)
{
    m_browserURL = url;
    Q_EMIT browserURLChanged();
}

void WorkspaceStore::setBrowserCanGoBack(bool can)
{
    m_browserCanGoBack = can;
    Q_EMIT browserCanGoBackChanged();
}

void WorkspaceStore::setBrowserCanGoForward(bool can)
{
    m_browserCanGoForward = can;
    Q_EMIT browserCanGoForwardChanged();
}

void WorkspaceStore::requestBrowserReload()
{
    ++m_browserReloadToken;
    Q_EMIT browserTokensChanged();
}

void WorkspaceStore::requestBrowserNavigate()
{
    ++m_browserNavigateToken;
    Q_EMIT browserTokensChanged();
}

void WorkspaceStore::requestBrowserGoBack()
{
    ++m_browserGoBackToken;
    Q_EMIT browserTokensChanged();
}

void WorkspaceStore::requestBrowserGoForward()
{
    ++m_browserGoForwardToken;
    Q_EMIT browserTokensChanged();
}

void WorkspaceStore::setGitFiles(const QList<GitFileStatus>& files)
{
    m_gitFiles = files;
    Q_EMIT gitChanged();
}

void WorkspaceStore::setGitTotals(int additions, int deletions)
{
    m_gitAdditions = additions;
    m_gitDeletions = deletions;
    Q_EMIT gitChanged();
}

void WorkspaceStore::setGitBranch(const QString& branch)
{
    m_gitBranch = branch;
    Q_EMIT gitChanged();
}

void WorkspaceStore::setGitUpstream(const std::optional<QString>& upstream)
{
    m_gitUpstream = upstream;
    Q_EMIT gitChanged();
}

void WorkspaceStore::setGitCommitMessage(const QString& message)
{
    m_gitCommitMessage = message;
    Q_EMIT gitChanged();
}

void WorkspaceStore::setGitCommitAction(GitCommitAction action)
{
    m_gitCommitAction = action;
    Q_EMIT gitChanged();
}

void WorkspaceStore::setGitLastMessage(const QString& message)
{
    m_gitLastMessage = message;
    Q_EMIT gitChanged();
}
