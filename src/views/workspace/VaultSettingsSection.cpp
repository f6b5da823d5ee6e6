/*
 * Shows a fixed note, a line naming the listed vault, and a panel for that vault's folder. The
 * constructor builds the labels and then calls follow, which runs again on each root change of the
 * workspace. follow asks openProject for the folder, falls back to the Projects folder, rewrites
 * the line and replaces the panel when the folder differs.
 */
#include "views/workspace/VaultSettingsSection.h"

#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/workspace/VaultPanelView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

VaultSettingsSection::VaultSettingsSection(WorkspaceStore* workspace, QString projectsFolder, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_projectsFolder(std::move(projectsFolder))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    auto* note = new QLabel(QStringLiteral("Encrypted credentials live in each project's <code>.vault/</code> folder. "
                                           "Chat messages containing passwords are redacted as "
                                           "<code>[SECRET_REDACTED]</code> before storage."),
                            this);
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    StudioStyle::setForeground(note, StudioTheme::muted());
    m_column->addWidget(note);
    // Plain text: a folder's name is shown as it is, never read as markup.
    m_projectLine = new QLabel(this);
    m_projectLine->setTextFormat(Qt::PlainText);
    m_projectLine->setWordWrap(true);
    m_projectLine->setFont(StudioFonts::system(13, QFont::DemiBold));
    m_projectLine->setObjectName(QStringLiteral("VaultProjectLine"));
    m_column->addWidget(m_projectLine);
    if (m_workspace)
        connect(m_workspace, &WorkspaceStore::rootURLChanged, this, &VaultSettingsSection::follow);
    // Comes last because follow writes to m_projectLine and adds to m_column. This first call also
    // creates the panel.
    follow();
}

std::optional<QString> VaultSettingsSection::openProject(const std::optional<QUrl>& openFolder,
                                                         const QString& projectsFolder)
{
    if (!openFolder)
        return std::nullopt;
    // Both sides are cleaned so that spelling does not matter: "/home/u/Projects/" becomes
    // "/home/u/Projects" and counts as the Projects folder. A URL that is not a local file gives
    // an empty path, hence no project.
    const QString folder = QDir::cleanPath(openFolder->toLocalFile());
    if (folder.isEmpty() || folder == QDir::cleanPath(projectsFolder))
        return std::nullopt;
    return folder;
}

QString VaultSettingsSection::projectLineFor(const std::optional<QString>& project, const QString& projectsFolder)
{
    // Both values go into one arg call, so a "%2" inside a folder's name is not taken for a place
    // marker.
    if (project)
        return QStringLiteral("Vault of the open project %1 (%2)").arg(QFileInfo(*project).fileName(), *project);
    return QStringLiteral("No project is open. Listed: the vault of the Projects folder (%1), where the chat saves "
                          "credentials while no project is open. Open a project to see its own vault.")
        .arg(projectsFolder);
}

void VaultSettingsSection::follow()
{
    const std::optional<QString> project
        = openProject(m_workspace ? m_workspace->rootURL() : std::nullopt, m_projectsFolder);
    const QString root = project.value_or(m_projectsFolder);
    m_listsProject = project.has_value();
    m_projectLine->setText(projectLineFor(project, m_projectsFolder));
    // The null test makes the first call build a panel whatever m_root holds. Later calls with an
    // unchanged folder keep the panel and its state.
    if (m_panel && root == m_root)
        return;
    m_root = root;
    // A panel lists one folder's vault for its lifetime: reads still under way for the
    // folder before go with the panel that asked for them.
    delete m_panel;
    m_panel = new VaultPanelView(m_root, this);
    m_panel->setMinimumHeight(280);
    // Deleting the old panel took it out of the layout, so the new one lands in the same last
    // place, with all the spare height.
    m_column->addWidget(m_panel, 1);
}
