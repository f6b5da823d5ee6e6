#include "projects/ProjectRegistryTestFixture.h"

#include "platform/NotificationHub.h"
#include "services/foundation/PermissionWatcher.h"
#include "services/foundation/StudioLog.h"
#include "services/projects/KnownProjectsRegistry.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

class ProjectRegistryScanTest : public ProjectRegistryTestBase {
protected:
    // A folder the scan recognises as an Apple project.
    QString appFolder(const QString& name, qint64 unixSeconds = 1'700'000'000)
    {
        return folder(name, unixSeconds, QStringLiteral("project.yml"));
    }

    // A usable install in the test home, with a registry and sub-project list built over it.
    void useInstall()
    {
        const auto layout = installAt(testHome.path("install"));
        projectsRoot = layout.projectsPath;
        makeDir(projectsRoot);
        registry.reset();
        subProjects = std::make_unique<SubProjectStore>();
        registry = std::make_unique<ProjectRegistry>(nullptr, subProjects.get());
    }
};

TEST_F(ProjectRegistryScanTest, FoundFoldersBecomeRecordsAndRecordsKeepTheirOwnFields)
{
    resumeDiscovery();
    const QString recorded = appFolder("Weather", 1'650'000'000);
    const QString found = appFolder("Ledger", 1'690'000'000);
    folder("Notes"); // no project marker
    appFolder("AnimationApp12");
    appFolder("My App");
    appFolder(".hidden");
    const ScaffoldedProject weather = project("Forecast", recorded, 1'600'000'000, "ios_app");
    registry->setProjects({weather});

    registry->scanKnownRoots();

    EXPECT_EQ(registry->projects(),
              (QList<ScaffoldedProject>{project("Ledger", found, 1'690'000'000, "apple_app"), weather}));
    EXPECT_EQ(ProjectRegistry(nullptr, subProjects.get()).projects(), registry->projects());
}

TEST_F(ProjectRegistryScanTest, ExcludedFolderDropsAndReturnsOnceUnexcluded)
{
    resumeDiscovery();
    const QString ledger = appFolder("Ledger", 1'690'000'000);
    registry->setProjects({project("My Ledger", ledger, 1'600'000'000, "ios_app")});

    ProjectDiscovery::excludeFromScan(ledger);
    registry->scanKnownRoots();
    EXPECT_TRUE(registry->projects().isEmpty());

    ProjectDiscovery::unexcludeFromScan(ledger);
    registry->scanKnownRoots();
    EXPECT_EQ(registry->projects(), (QList<ScaffoldedProject>{project("Ledger", ledger, 1'690'000'000, "apple_app")}));
}

TEST_F(ProjectRegistryScanTest, PausedDiscoveryEmptiesTheScanAndOnlyPrunesOnRefresh)
{
    const QString weather = appFolder("Weather");
    const QString hidden = appFolder("vodozev-tools");
    appFolder("Ledger", 1'750'000'000);
    const QList<ScaffoldedProject> records{project("Weather", weather), project("tools", hidden),
                                           project("Gone", PathText::join(projectsRoot, "Gone"))};
    registry->setProjects(records);

    // Paused (the setting absent): neither the hide purge nor the scan runs.
    registry->refresh();
    EXPECT_EQ(names(registry->projects()), (QStringList{"Weather", "tools"}));

    registry->scanKnownRoots();
    EXPECT_TRUE(registry->projects().isEmpty());
    EXPECT_EQ(ProjectRegistry::storedList.value(), QByteArray("[]"));

    resumeDiscovery();
    registry->setProjects(records);
    registry->refresh();
    EXPECT_EQ(names(registry->projects()), (QStringList{"Ledger", "Weather"}));
}

TEST_F(ProjectRegistryScanTest, PermissionTaskResynchronisesButLeavesSubProjectsAlone)
{
    useInstall();
    resumeDiscovery();
    const QString ledger = appFolder("Ledger");

    NotificationHub::shared().post(QString::fromLatin1(PermissionWatcher::kPermissionRestored));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(names(registry->projects()), QStringList{"Ledger"});
    EXPECT_TRUE(subProjects->subProjects().isEmpty());

    // Other notifications do nothing, and a refresh also refreshes the sub-projects.
    registry->setProjects({});
    NotificationHub::shared().post(QStringLiteral("duzive.deploymentReady"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(registry->projects().isEmpty());
    registry->refresh();
    EXPECT_EQ(names(registry->projects()), QStringList{"Ledger"});
    ASSERT_EQ(subProjects->subProjects().size(), 1);
    EXPECT_EQ(subProjects->subProjects().first().path, ledger);
}

TEST_F(ProjectRegistryScanTest, BootstrapChecksTheWorkspaceOnlyWithAUsableInstall)
{
    const QString line = QStringLiteral("KnownProjectsRegistry: workspace-only writes under ");
    const auto logged = [&line] {
        for (const StudioLogEntry& entry : StudioLog::entries()) {
            if (entry.message.startsWith(line))
                return entry.message;
        }
        return QString();
    };
    const QString before = logged();

    KnownProjectsRegistry::bootstrap();
    EXPECT_EQ(logged(), before);

    const auto layout = installAt(testHome.path("install"));
    KnownProjectsRegistry::bootstrap();
    EXPECT_EQ(logged(), line + layout.projectsPath);
    EXPECT_TRUE(QFileInfo::exists(layout.projectsPath + "/README.md"));
}

} // namespace
