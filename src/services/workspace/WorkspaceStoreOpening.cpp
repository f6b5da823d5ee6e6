// Which folder the workspace shows: the folder chooser, opening a folder inside the write
// boundary, opening a project with its Xcode root, clearing the workspace and renaming
// a project folder.
#include "services/workspace/WorkspaceStore.h"

#include "platform/Dialogs.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/UserDefaults.h"
#include "services/xcode/XcodeProjectNavigator.h"
#include "services/docs/ProjectDocStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceSettings.h"

#include <QDir>
#include <QFileInfo>

void WorkspaceStore::pickFolder()
{
    const std::optional<QString> chosen = Dialogs::openFolder(QStringLiteral("Open Folder"));
    if (!chosen || chosen->isEmpty())
        return;
    openFolder(QUrl::fromLocalFile(*chosen), /*notifyChat=*/true, /*newChat=*/false);
}

void WorkspaceStore::openFolder(const QUrl& folder, bool notifyChat, bool newChat)
{
    const QString asked = QDir::cleanPath(folder.toLocalFile());
    // Agents may write only inside the write boundary, so a folder outside it is not
    // opened: the projects folder is shown instead, with a word on why and what to do.
    const bool outside = !asked.isEmpty() && WorkspaceBoundaryGuard::isOutsideWorkspace(asked);
    const QString path = outside ? DuziveInstallLayout::projectsRoot() : asked;
    setRootURL(QUrl::fromLocalFile(path));
    setProjectTitle(outside ? QStringLiteral("DUZIVE Projects") : QStringLiteral("On ") + PathText::lastComponent(path));
    setFolderNotice(outside ? outsideFolderNotice(asked, path) : QString());
    (void)publishBuiltTree(/*raiseRevision=*/false);
    (void)refreshGit();
    WorkspaceSettings::lastProjectPath.set(path, *m_defaults);
    if (notifyChat && onProjectOpened)
        onProjectOpened(path, newChat);
    if (!outside)
        ProjectDocStore::shared().ensureDocsOnOpen(path);
}

QString WorkspaceStore::outsideFolderNotice(const QString& asked, const QString& projectsFolder)
{
    const QString name = PathText::lastComponent(asked);
    return QStringLiteral("“%1” was not opened: agents work only inside the Projects folder (%2), so that folder is "
                          "shown instead. To work on %1 here, copy or move its folder into the Projects folder, then "
                          "open it from there.")
        .arg(name, projectsFolder);
}

void WorkspaceStore::dismissFolderNotice()
{
    setFolderNotice(QString());
}

void WorkspaceStore::setFolderNotice(const QString& notice)
{
    if (m_folderNotice == notice)
        return;
    m_folderNotice = notice;
    Q_EMIT folderNoticeChanged();
}

void WorkspaceStore::openProjectFolder(const QString& path, bool resumeChat, bool newChat)
{
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (normalised.isEmpty() || !QFileInfo::exists(normalised))
        return;
    // The workspace shows the folder asked for; the run and build tools aim at the folder
    // that holds its Xcode project.
    const QString target = XcodeProjectNavigator::preferredXcodeRoot(WorkspaceBoundaryGuard::normalizeWorkspacePath(normalised))
                               .value_or(normalised);
    SubProjectStore::shared().activate(target);
    if (DuziveInstallLayout::isUsable())
        SubProjectStore::shared().refreshFromDisk();
    openFolder(QUrl::fromLocalFile(normalised), resumeChat, newChat);
    if (target != normalised)
        ProjectDocStore::shared().ensureDocsOnOpen(target);
    selectPanel(SidebarPanel::files);
    // Asked for by an agent's step as often as by the user: unsaved typing keeps the editor.
    offerMainPanel(MainPanel::canvas);
}

void WorkspaceStore::applyLaunchProjectPolicy()
{
    if (!ProjectDiscovery::discoveryPaused.value(*m_defaults))
        return;
    setRootURL(std::nullopt);
    setFolderNotice(QString());
    setTreeNotice(QString());
    // A reload of the folder that was open must not bring its tree back.
    m_treeBuildPublished = ++m_treeBuildsStarted;
    m_treeRoot.reset();
    Q_EMIT treeRootChanged();
    setTabs({});
    setActiveTabID(std::nullopt);
    setProjectTitle(defaultProjectTitle());
    setSidebarPanel(SidebarPanel::files);
}

QCoro::Task<> WorkspaceStore::renameProject(QString path, QString newName)
{
    // One path component only: anything else would move the folder somewhere else.
    if (newName.isEmpty() || newName == QLatin1String(".") || newName == QLatin1String("..")
        || newName.contains(QLatin1Char('/'))) {
        Dialogs::alert(QStringLiteral("Could not rename the project"),
                       QStringLiteral("\"%1\" is not a folder name: use a name without \"/\", other than \".\" and \"..\".")
                           .arg(newName));
        co_return;
    }
    const QString oldPath = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    const QString newPath = PathText::join(PathText::parent(oldPath), newName);
    auto move = [oldPath, newPath] { return !QFileInfo::exists(newPath) && QDir().rename(oldPath, newPath); };
    if (!co_await runBlocking(this, std::move(move)))
        co_return;
    const QString normalisedNew = WorkspaceBoundaryGuard::normalizeWorkspacePath(newPath);
    ProjectRegistry::shared().removeFromList(oldPath);
    SubProjectStore::shared().record(newName, normalisedNew, QStringLiteral("apple_app"));
    ProjectRegistry::shared().record(newName, normalisedNew, QStringLiteral("apple_app"), /*force=*/true);
    if (m_rootURL && m_rootURL->toLocalFile() == oldPath)
        openFolder(QUrl::fromLocalFile(newPath), /*notifyChat=*/false, /*newChat=*/false);
}
