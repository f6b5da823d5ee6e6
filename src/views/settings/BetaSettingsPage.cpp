/*
 * Shows the project-discovery switch, the two install-folder tools and the folders in use. The
 * switch acts at once on the main thread through setDiscovery(). Both buttons pass their file work
 * to runThenRefresh(), a coroutine that runs it on the pool, then reloads the project lists and,
 * if the page still exists, its buttons and path lines. The registry is held by reference and has
 * to outlive the page and any run in progress.
 */
#include "views/settings/BetaSettingsPage.h"

#include "platform/RunBlocking.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioDocumentsAccess.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"
#include "views/settings/SettingsText.h"
#include "views/settings/SettingsToggleRow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

BetaSettingsPage::BetaSettingsPage(ProjectRegistry& projects, QWidget* parent)
    : QWidget(parent)
    , m_projects(projects)
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 12);
    column->addWidget(
        SettingsText::secondary(QStringLiteral("Beta features: Direct Action router, Browser automation, Game Studio."), this));

    m_discovery = new SettingsToggleRow(QStringLiteral("Show Projects sidebar list"), QString(), this);
    m_discovery->setObjectName(QStringLiteral("ProjectsDiscoveryToggle"));
    m_discovery->setChecked(!ProjectDiscovery::isPaused());
    // Connected after the initial setChecked(), so that opening the page cannot reach
    // setDiscovery() and refresh or empty the project list.
    connect(m_discovery, &SettingsToggleRow::toggled, this, &BetaSettingsPage::setDiscovery);
    column->addWidget(m_discovery);
    column->addWidget(SettingsText::caption(
        QStringLiteral("When off, the Projects tab stays empty and DUZIVE won’t auto-scan folders."), this));
    column->addWidget(SettingsText::caption(QStringLiteral("All projects live in your install folder (not Documents)."), this));

    m_changeLocation = new QPushButton(QStringLiteral("Change install location…"), this);
    m_changeLocation->setObjectName(QStringLiteral("ChangeInstallLocationButton"));
    connect(m_changeLocation, &QPushButton::clicked, this, [this] {
        // The chooser's dialog shows on the main thread while the pool waits for it and
        // then copies; a failed copy saves nothing, so the old layout stays.
        (void)runThenRefresh([] { (void)StudioDocumentsAccess::requestFolderAccess(); });
    });
    column->addWidget(m_changeLocation, 0, Qt::AlignLeft);

    m_installLine = SettingsText::monospacedCaption(QString(), this);
    m_installLine->setObjectName(QStringLiteral("InstallRootLine"));
    m_projectsLine = SettingsText::monospacedCaption(QString(), this);
    m_projectsLine->setObjectName(QStringLiteral("ProjectsRootLine"));
    column->addWidget(m_installLine);
    column->addWidget(m_projectsLine);

    m_migrate = new QPushButton(QStringLiteral("Migrate old Documents/DUZIVE-Studio…"), this);
    m_migrate->setObjectName(QStringLiteral("MigrateDocumentsButton"));
    m_migrate->setToolTip(
        QStringLiteral("One-time copy from ~/Documents/DUZIVE-Studio if your Projects folder is empty."));
    // The approval is stored before the pool work starts, so it is in place when the migration
    // runs. Dropping the returned task does not cancel it: a QCoro task starts at once and runs on
    // by itself.
    connect(m_migrate, &QPushButton::clicked, this, [this] {
        DuziveInstallLayout::legacyMigrationApproved.set(true);
        (void)runThenRefresh([] { DuziveInstallLayout::migrateFromLegacyDocumentsIfEmpty(); });
    });
    column->addWidget(m_migrate, 0, Qt::AlignLeft);
    showPaths();
}

void BetaSettingsPage::setDiscovery(bool on)
{
    // The setting holds the opposite of the switch: on stores false. It is written before
    // refresh(), so the refresh already runs under the new state.
    ProjectDiscovery::discoveryPaused.set(!on);
    if (on) {
        m_projects.refresh();
        return;
    }
    // Emptied first and saved second, so the empty list is what gets saved.
    m_projects.setProjects({});
    m_projects.save();
}

QCoro::Task<> BetaSettingsPage::runThenRefresh(std::function<void()> work)
{
    // The page may be deleted while the work runs, so after the await it is reached only through
    // this guarded pointer.
    QPointer<BetaSettingsPage> self(this);
    // Taken before the await, since m_projects cannot be read once the page is gone. The registry
    // is also the context of the pool call, which lets the coroutine resume without the page.
    ProjectRegistry& projects = m_projects;
    // Both buttons stay off until the work ends, so this page cannot start a copy and a migration
    // side by side.
    m_changeLocation->setEnabled(false);
    m_migrate->setEnabled(false);
    // The registry outlives the page: the lists are refreshed even when the page was left.
    co_await runBlocking(&projects, std::move(work));
    refreshProjects(projects);
    if (!self)
        co_return;
    self->m_changeLocation->setEnabled(true);
    self->m_migrate->setEnabled(true);
    self->showPaths();
}

// Static, so that it can run after the page is gone. The layout is loaded before it is asked
// whether it is usable; when it is not, the sub-projects are left alone but the registry is still
// refreshed.
void BetaSettingsPage::refreshProjects(ProjectRegistry& projects)
{
    DuziveInstallLayout::loadIfNeeded();
    if (DuziveInstallLayout::isUsable())
        SubProjectStore::shared().refreshFromDisk();
    projects.refresh();
}

// Nothing here follows later changes of the layout, so this is called again after each run.
void BetaSettingsPage::showPaths()
{
    m_installLine->setText(QStringLiteral("Install: ") + DuziveInstallLayout::rootPath());
    m_projectsLine->setText(QStringLiteral("Projects: ") + DuziveInstallLayout::projectsRoot());
}
