#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/projects/ProjectDiscovery.h"

class ProjectDiscoveryTest : public DuziveInstallLayoutFixture {};

TEST_F(ProjectDiscoveryTest, ApplicationSupportProjectsFolderIsCreated)
{
    const QString support = testHome.dataHome() + "/DUZIVE";
    EXPECT_EQ(ProjectDiscovery::applicationSupportRoot(), support);
    EXPECT_FALSE(QFileInfo::exists(support + "/Projects"));
    EXPECT_EQ(ProjectDiscovery::duziveProjectsRoot(), support + "/Projects");
    EXPECT_TRUE(QFileInfo(support + "/Projects").isDir());
}
