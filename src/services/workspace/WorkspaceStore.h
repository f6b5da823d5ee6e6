#pragma once

#include "models/AgentMode.h"
#include "models/EditorTab.h"
#include "models/FileTreeNode.h"
#include "models/GitCommitAction.h"
#include "models/GitFileStatus.h"
#include "models/MainPanel.h"
#include "models/SidebarPanel.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class QTimer;
class StudioPreferences;
class UserDefaults;
class WorkspaceFolderWatcher;

// The one observable workspace of the main window, created by the application and
// handed to the views that need it. Main thread only.
//
// The code canvas: the text it shows (`canvasContent`), the file that text belongs to
// (`canvasPath`, none when it has no file) and its language label (`canvasLanguage`).
// `mainPanel` is what the centre column shows; `MainPanel::canvas` brings the canvas to
// the front. Every assignment announces a change, even of an equal value, so that an
// observer can act on a repeated request (opening the same code again).
//
// The built-in browser: its address (`browserURL`, bound both ways to the browser
// panel's address field and page) and whether it can go back or forward. Requests to
// the panel travel as counters: a caller raises `browserNavigateToken` (load
// `browserURL`, even when unchanged), `browserReloadToken`, `browserGoBackToken` or
// `browserGoForwardToken` by one, and the panel acts once per changed value.
//
// The open folder (`rootURL`, none while no folder is open) with its file tree
// (`treeRoot`, rebuilt whole on every reload, which raises `treeRevision`), the editor
// tabs with the active one, the sidebar panel, the project title and the state of the
// Changes panel (the `git…` fields). The store reads the shared preferences and the
// standard defaults unless it is given its own (tests).
//
// Reading and writing files and building trees happen on the work pool; the fields
// change on the main thread once the work is done. The coroutines take their arguments
// by value: a caller's reference (a row's path, a list entry) may be gone when they go on
// after a wait.
class WorkspaceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> canvasPath READ canvasPath WRITE setCanvasPath NOTIFY canvasPathChanged)
    Q_PROPERTY(QString canvasContent READ canvasContent WRITE setCanvasContent NOTIFY canvasContentChanged)
    Q_PROPERTY(QString canvasLanguage READ canvasLanguage WRITE setCanvasLanguage NOTIFY canvasLanguageChanged)
    Q_PROPERTY(MainPanel mainPanel READ mainPanel WRITE setMainPanel NOTIFY mainPanelChanged)
    Q_PROPERTY(QString browserURL READ browserURL WRITE setBrowserURL NOTIFY browserURLChanged)
    Q_PROPERTY(bool browserCanGoBack READ browserCanGoBack WRITE setBrowserCanGoBack NOTIFY browserCanGoBackChanged)
    Q_PROPERTY(bool browserCanGoForward READ browserCanGoForward WRITE setBrowserCanGoForward NOTIFY browserCanGoForwardChanged)
    Q_PROPERTY(qint64 browserReloadToken READ browserReloadToken NOTIFY browserTokensChanged)
    Q_PROPERTY(qint64 browserNavigateToken READ browserNavigateToken NOTIFY browserTokensChanged)
    Q_PROPERTY(qint64 browserGoBackToken READ browserGoBackToken NOTIFY browserTokensChanged)
    Q_PROPERTY(qint64 browserGoForwardToken READ browserGoForwardToken NOTIFY browserTokensChanged)

    Q_PROPERTY(std::optional<QUrl> rootURL READ rootURL NOTIFY rootURLChanged)
    Q_PROPERTY(QList<EditorTab> tabs READ tabs WRITE setTabs NOTIFY tabsChanged)
    Q_PROPERTY(std::optional<QUuid> activeTabID READ activeTabID WRITE setActiveTabID NOTIFY activeTabIDChanged)
    Q_PROPERTY(SidebarPanel sidebarPanel READ sidebarPanel WRITE setSidebarPanel NOTIFY sidebarPanelChanged)
    Q_PROPERTY(QString projectTitle READ projectTitle NOTIFY projectTitleChanged)
    Q_PROPERTY(qint64 treeRevision READ treeRevision NOTIFY treeRevisionChanged)
    Q_PROPERTY(QString folderNotice READ folderNotice NOTIFY folderNoticeChanged)
    Q_PROPERTY(QString treeNotice READ treeNotice NOTIFY treeNoticeChanged)

public:
    explicit WorkspaceStore(QObject* parent = nullptr);
    WorkspaceStore(StudioPreferences& preferences, UserDefaults& defaults, QObject* parent = nullptr);

    std::optional<QString> canvasPath() const { return m_canvasPath; }
    void setCanvasPath(const std::optional<QString>& path);

    QString canvasContent() const { return m_canvasContent; }
    void setCanvasContent(const QString& content);

    QString canvasLanguage() const { return m_canvasLanguage; }
    void setCanvasLanguage(const QString& language);

    MainPanel mainPanel() const { return m_mainPanel; }
    void setMainPanel(MainPanel panel);

    QString browserURL() const { return m_browserURL; }
    void setBrowserURL(const QString& url);
    bool browserCanGoBack() const { return m_browserCanGoBack; }
    void setBrowserCanGoBack(bool can);
    bool browserCanGoForward() const { return m_browserCanGoForward; }
    void setBrowserCanGoForward(bool can);

    qint64 browserReloadToken() const { return m_browserReloadToken; }
    qint64 browserNavigateToken() const { return m_browserNavigateToken; }
    qint64 browserGoBackToken() const { return m_browserGoBackToken; }
    qint64 browserGoForwardToken() const { return m_browserGoForwardToken; }
    // Each raises its counter by one.
    void requestBrowserReload();
    void requestBrowserNavigate();
    void requestBrowserGoBack();
    void requestBrowserGoForward();

    std::optional<QUrl> rootURL() const { return m_rootURL; }
    // Whether a folder is open and `path` is exactly its path.
    bool isOpenFolder(const QString& path) const { return m_rootURL && m_rootURL->toLocalFile() == path; }
    QList<EditorTab> tabs() const { return m_tabs; }
    void setTabs(const QList<EditorTab>& tabs);
    std::optional<QUuid> activeTabID() const { return m_activeTabID; }
    void setActiveTabID(const std::optional<QUuid>& id);
    SidebarPanel sidebarPanel() const { return m_sidebarPanel; }
    void setSidebarPanel(SidebarPanel panel);
    QString projectTitle() const { return m_projectTitle; }
    // The title shown while no folder is open.
    static QString defaultProjectTitle();

    // Opens `folder` as the workspace: the root, the title "On <name>", its tree (built on
    // the pool), the git state, "lastProjectPath", the project-opened hook (with
    // `notifyChat`, handing it `newChat`) and the project's missing documentation. A
    // folder outside the write boundary is not shown: the projects folder is, titled
    // "DUZIVE Projects", with no documentation, and `folderNotice` says why and how to
    // bring the folder in. Tabs and panels stay.
    void openFolder(const QUrl& folder, bool notifyChat, bool newChat);
    // Why the folder shown is not the one asked for, with what to do about it; empty
    // when the folder shown is the one asked for. Shown where the workspace's title is,
    // until the user dismisses it or another folder opens.
    QString folderNotice() const { return m_folderNotice; }
    void dismissFolderNotice();
    // The notice for a folder outside the write boundary that `projectsFolder` stands in for.
    static QString outsideFolderNotice(const QString& asked, const QString& projectsFolder);
    // Opens a project by its path (normalised; nothing when it does not exist): the
    // folder that holds its Xcode project becomes the active sub-project, the folder
    // itself is opened (`resumeChat` tells the chat), and the Files sidebar and the canvas
    // are shown.
    void openProjectFolder(const QString& path, bool resumeChat, bool newChat);
    // Renames a project folder to `newName` (one path component, else an alert and no
    // change) and brings the registry, the sub-projects and the open folder along. A
    // failed move changes nothing.
    QCoro::Task<> renameProject(QString path, QString newName);
    // The agent changed the file at `path`: its entry in the tree and the git state are
    // read again, the documentation scheduled, and the Changes panel (inside a
    // repository) or the file's tab (else) is shown with the new text.
    QCoro::Task<> agentDidModifyFile(QString path);
    // The modal folder chooser; a chosen folder is opened with the chat told, in the
    // current chat. A cancelled chooser changes nothing.
    void pickFolder();
    // Shows a sidebar panel, and the centre panel of one that has its own (browser, terminal,
    // media, games); the others leave the centre as it is.
    void selectPanel(SidebarPanel panel);
    // Shows `content` in the code canvas and brings the canvas to the front. The language
    // label is `language`, else the path's language, else "Plain Text".
    void openInCanvas(const std::optional<QString>& path, const QString& content, const QString& language);
    // The terminal in the centre with the output panel open; a canvas on show stays in
    // the centre, with the output panel open under it, and so does an editor that holds it.
    void showLiveTerminal();
    // File → New Terminal: announces `newTerminalRequested` (the terminal's shell starts
    // anew in the open folder, its pane open), then shows the Terminal panel.
    void requestNewTerminal();
    // Whether the user is at work in the editor: it is in the centre and its selected
    // text tab has unsaved changes, was typed into in the last few seconds, or has the
    // keyboard focus (as the editor area tells). What the user did not ask for (an agent's
    // step, a reply's code coming into view) then leaves the centre and its selected tab
    // as they are; what the user asks for still switches.
    bool editorHoldsCentre() const;
    void setEditorFocused(bool focused);
    // `panel` in the centre unless the editor holds it: for switches the user did not ask for.
    void offerMainPanel(MainPanel panel);
    // `openInCanvas` for a document the user did not ask to see: the canvas takes it, and
    // the centre unless the editor holds it.
    void offerCanvas(const std::optional<QString>& path, const QString& content, const QString& language);
    // While project discovery is paused, the application starts with no folder open: no
    // root, no tree (none is built), no tabs, the default title and the Files sidebar.
    void applyLaunchProjectPolicy();

    // The file tree of the open folder; null while none was built. The Files sidebar shows
    // it, and so does the canvas's sub-project column for a project folder it lists
    // (`listedFolderNode`): one set of nodes, followed in place by one refresh path.
    FileTreeNode::Ptr treeRoot() const { return m_treeRoot; }
    // The node of a folder the tree lists at `path`: the open folder, or a folder of its
    // plain tree. Null for any other path, and inside an Xcode project's navigator, whose
    // rows are not its folders' listings.
    FileTreeNode::Ptr listedFolderNode(const QString& path) const;
    // Why the tree is not what the folder would show (an Xcode project whose project file
    // is damaged shows its plain tree); empty otherwise. Said once, in the Files panel, for
    // as long as it holds, however often the tree is built again.
    QString treeNotice() const { return m_treeNotice; }
    qint64 treeRevision() const { return m_treeRevision; }
    // The plain tree below `url`: every visible entry by name (folders not first), the
    // build and dependency folders left out, folders listed down to depth 31. `relative`
    // is the node's path below the tree's root (empty for the root, at depth 0). Reads the
    // disk: not on the main thread. The Files tree of every folder but an Xcode project,
    // whose navigator shows these plain nodes for what it does not hold itself
    // (`ProjectFilesTree`): it shows what is on disk, and nothing that is not.
    static FileTreeNode::Ptr buildTree(const QUrl& url, const QString& relative, int depth);
    // Builds the tree of the open folder again and publishes it, raising `treeRevision`.
    // Nothing while no folder is open.
    QCoro::Task<> reloadTree();
    // Something at `path` was written, made or removed: the entry of the tree that holds
    // it is read again on the pool and added, replaced or dropped in place, so a write
    // costs its own entry, not a listing of the whole folder. Changes that come while
    // one is being read are taken together next. A path outside the tree, hidden or in a
    // folder the tree does not list changes nothing; the open folder itself, or an
    // empty path, rebuilds the whole tree.
    void followTreeChange(const QString& path);
    // Folders whose entries changed on disk (made, deleted or renamed by whoever: a
    // command the agent ran, a build, another program): each one the tree lists is listed
    // again on the pool and its entries brought in line in place, the entries still
    // there kept with what they hold. Reported by the watch the store keeps on the folders
    // its tree lists, a burst at a time. The open folder gone from disk rebuilds the tree,
    // which then says so.
    void followFolderListings(const QStringList& folders);
    // The folders whose changes reach the tree by themselves: the open folder's parent
    // and the listed folders nearest the root, at most
    // WorkspaceFolderWatcher::kMostWatchedFolders in all (deeper ones show their changes
    // after a refresh).
    QStringList watchedFolders() const;
    // Creates "untitled-<seconds>.swift" holding "// New file" in `folder` (none: the open
    // folder), never over an existing file, then reloads the tree and opens the file.
    QCoro::Task<> newFile(std::optional<QString> folder);
    // Creates the folder "NewFolder" in `folder` (none: the open folder) and reloads the
    // tree; an existing one is left as it is.
    QCoro::Task<> newFolder(std::optional<QString> folder);

    // Opens a file by its extension: a PDF in a PDF tab, anything else (Markdown too) in
    // a text tab (the open tab of that file when there is one). A file
    // that cannot be read as text opens empty and is never written back.
    QCoro::Task<> openFile(QUrl url);
    // Selects the PDF tab of `url`, or opens one; the file is not read here.
    void openPDF(const QUrl& url);
    // The selected tab. Setting one replaces the tab with its id in place (nothing when no
    // tab has it) and does not change the selection.
    std::optional<EditorTab> activeTab() const;
    void setActiveTab(const std::optional<EditorTab>& tab);
    // The selected tab's text becomes `text` and the tab unsaved, even for the same text.
    void updateActiveText(const QString& text);
    // Closes the tab without saving; a closed selected tab passes the selection to the
    // last tab left.
    void closeTab(const QUuid& id);
    // Writes the active tab's text to its file off the main thread, then clears the
    // tab's unsaved mark (unless it was edited again meanwhile), schedules the project's
    // documentation and announces a saved file of the program's own source. A write that
    // fails is shown to the user and leaves the tab unsaved. False when there is no
    // active tab with a file, when its file could not be read as text, or when the write
    // failed, and while the centre shows another panel than the editor.
    QCoro::Task<bool> saveActiveTab();

    // The Changes panel's operations. A folder is a repository when it holds ".git". Git
    // runs on the pool; the fields change on the main thread when it has answered.
    // Reads branch, upstream, changed files and totals (the defaults outside a repository).
    QCoro::Task<> refreshGit();
    // Runs one command line in the open folder through the shell runner, one at a time
    // with the store's own git commands; the runner's answer, or none without a folder.
    QCoro::Task<std::optional<QString>> runGitCommand(QString command);
    QCoro::Task<> stageAllChanges();
    // Unstages a staged path, stages any other. Paths are a row's (git's quoted spelling
    // is read back).
    QCoro::Task<> toggleStage(QString path, bool staged);
    QCoro::Task<> discardGitChange(GitFileStatus file);
    // A new diff tab of one path (relative to the open folder), or of the whole working
    // copy with the untracked files.
    QCoro::Task<> openDiff(QString path);
    QCoro::Task<> openAllChanges();
    QCoro::Task<> openChangedFile(QString path);
    // The commit button: asks for a message when none is typed (and for a branch name for
    // a new branch), then commits everything and pushes or opens a pull request as
    // `gitCommitAction` says; the output goes to `gitLastMessage`. A new branch that
    // cannot be made stops it before anything is staged.
    QCoro::Task<> performGitCommitAction();

    // The Changes panel: the changed files of the open repository with their line totals,
    // the branch and its upstream, the commit message, the commit button's action and the
    // output of the last commit action.
    QList<GitFileStatus> gitFiles() const { return m_gitFiles; }
    void setGitFiles(const QList<GitFileStatus>& files);
    int gitAdditions() const { return m_gitAdditions; }
    int gitDeletions() const { return m_gitDeletions; }
    void setGitTotals(int additions, int deletions);
    QString gitBranch() const { return m_gitBranch; }
    void setGitBranch(const QString& branch);
    std::optional<QString> gitUpstream() const { return m_gitUpstream; }
    void setGitUpstream(const std::optional<QString>& upstream);
    QString gitCommitMessage() const { return m_gitCommitMessage; }
    void setGitCommitMessage(const QString& message);
    GitCommitAction gitCommitAction() const { return m_gitCommitAction; }
    void setGitCommitAction(GitCommitAction action);
    QString gitLastMessage() const { return m_gitLastMessage; }
    void setGitLastMessage(const QString& message);
    // Why the last read could not read the repository: DUZIVE could not run git there (the
    // runner's own failure), or git refuses the repository as damaged. Empty when it was
    // read; while set, the branch and changes say nothing of the repository.
    QString gitError() const { return m_gitError; }
    // The operation git is in the middle of (a rebase, a merge...) and how to end it;
    // empty when none.
    QString gitInProgress() const { return m_gitInProgress; }
    // Something may have changed the open folder's repository: a folder of its tree changed
    // on disk, its git folder did (a commit, a checkout, staging, from any program), or a
    // command ran in the terminal. The git state is read again once the reports pause, one
    // read for a burst; reads of its own write nothing the watch would report.
    void followRepositoryChange();
    static constexpr int kRepositoryChangeQuietMs = 200;

    // The workspace context that travels with a request from the chat: the project root
    // with its memory rules (and, in max mode, its top-level listing), then the selected
    // file tab's path and the start of its text (8,000 characters in fast mode, 32,000 in
    // max). `projectRoot` absent means the open folder; given empty, no project block.
    // Reads the memory file and, in max mode, the folder on the calling thread.
    QString projectContextForAgent(AgentMode mode, const std::optional<QString>& projectRoot) const;

    // Set at start-up by the application: the chat follows an opened folder.
    std::function<void(const QString& path, bool newChat)> onProjectOpened;
    // Set at start-up by the application: a media file opened from the workspace is
    // selected in the media library.
    std::function<void(const QString& path)> onOpenMedia;

Q_SIGNALS:
    void rootURLChanged();
    void tabsChanged();
    void activeTabIDChanged();
    void sidebarPanelChanged();
    void projectTitleChanged();
    void treeRootChanged();
    void treeRevisionChanged();
    // The tree followed a change on disk (entries came or went, or an Xcode project's
    // navigator was built again), once per burst: other views of the open folder's files
    // follow the same path.
    void treeFollowedDisk();
    void folderNoticeChanged();
    void treeNoticeChanged();
    void gitChanged();
    void canvasPathChanged();
    void canvasContentChanged();
    void canvasLanguageChanged();
    void mainPanelChanged();
    void browserURLChanged();
    void browserCanGoBackChanged();
    void browserCanGoForwardChanged();
    void browserTokensChanged();
    void newTerminalRequested();

private:
    void setRootURL(const std::optional<QUrl>& root);
    void setProjectTitle(const QString& title);
    void setFolderNotice(const QString& notice);
    void setTreeNotice(const QString& notice);
    // Builds the open folder's tree on the pool and publishes it unless a newer build was
    // published meanwhile; the changes followed while it was read are applied to it.
    QCoro::Task<> publishBuiltTree(bool raiseRevision);
    void publishTree(FileTreeNode::Ptr root, bool raiseRevision);
    // Applies the waiting tree changes, a batch per read on the pool, until none wait.
    QCoro::Task<> applyTreeChanges();
    // An Xcode project's navigator built again after a change on disk, one build at a time.
    QCoro::Task<> followNavigatorTree();
    // The git state read again after agent writes, one read at a time.
    QCoro::Task<> refreshGitAfterWrites();
    void followFolderListing(const QString& folder);
    void setGitProblem(const QString& error, const QString& inProgress);
    // Points the repository watch at the git folder the last read found (none: no watch).
    void watchGitDir(const QString& gitDir);
    // Points the folder watch at the folders the present tree lists; the folders watched
    // from now on.
    QStringList watchListedFolders();
    void appendTab(const EditorTab& tab);
    void fillCanvas(const std::optional<QString>& path, const QString& content, const QString& language);

    StudioPreferences* m_preferences;
    UserDefaults* m_defaults;
    std::optional<QUrl> m_rootURL;
    QList<EditorTab> m_tabs;
    std::optional<QUuid> m_activeTabID;
    SidebarPanel m_sidebarPanel = SidebarPanel::chats;
    QString m_projectTitle = defaultProjectTitle();
    FileTreeNode::Ptr m_treeRoot;
    qint64 m_treeRevision = 0;
    // Reloads started and the newest one published: an older build that ends late must
    // not replace a newer tree.
    qint64 m_treeBuildsStarted = 0;
    qint64 m_treeBuildPublished = 0;
    // Paths waiting to be read again into the tree, each once, in the order they came;
    // and, while whole builds run, every path followed: a build that read a folder before
    // a change must still show it once published.
    struct TreeChangeQueue {
        QStringList waiting;
        QSet<QString> queued;
        QStringList duringBuilds;
        // Whether `path` waits now where it did not before.
        bool add(const QString& path, bool buildsRunning);
        QStringList take();
    };
    TreeChangeQueue m_entryChanges;   // entries written, made or removed
    TreeChangeQueue m_listingChanges; // folders to list again
    bool m_applyingTreeChanges = false;
    bool m_navigatorBuilding = false;
    bool m_navigatorBuildWanted = false;
    int m_treeBuildsRunning = 0;
    WorkspaceFolderWatcher* m_folderWatcher = nullptr;
    // The open repository's git folder, which the tree does not list.
    WorkspaceFolderWatcher* m_gitDirWatcher = nullptr;
    QTimer* m_repositoryChangeQuiet = nullptr;
    QString m_folderNotice;
    QString m_treeNotice;
    bool m_gitRefreshRunning = false;
    bool m_gitRefreshWanted = false;
    std::optional<QString> m_canvasPath;
    QString m_canvasContent;
    QString m_canvasLanguage;
    MainPanel m_mainPanel = MainPanel::editor;
    bool m_editorFocused = false;
    std::optional<qint64> m_lastTypedMs; // monotonic
    QString m_browserURL;
    bool m_browserCanGoBack = false;
    bool m_browserCanGoForward = false;
    qint64 m_browserReloadToken = 0;
    qint64 m_browserNavigateToken = 0;
    qint64 m_browserGoBackToken = 0;
    qint64 m_browserGoForwardToken = 0;
    QList<GitFileStatus> m_gitFiles;
    int m_gitAdditions = 0;
    int m_gitDeletions = 0;
    QString m_gitBranch = QStringLiteral("main");
    std::optional<QString> m_gitUpstream;
    QString m_gitCommitMessage;
    GitCommitAction m_gitCommitAction = GitCommitAction::createBranchCommitPush;
    QString m_gitLastMessage;
    QString m_gitError;
    QString m_gitInProgress;
};
