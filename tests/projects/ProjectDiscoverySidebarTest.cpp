/*
 * Checks by a table which project paths, with or without a separate name, the sidebar hides. The
 * fixture resets the install layout around each test, and the cases take their paths from the
 * layout and the test home.
 */
#include "support/TestHome.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectDiscovery.h"

namespace {

class SidebarHideRuleTest : public TestHomeFixture {
protected:
    // The base fixture is built before this reset and destroyed after the one below, so both run
    // while it exists.
    SidebarHideRuleTest() { DuziveInstallLayout::resetForTesting(); }
    ~SidebarHideRuleTest() override { DuziveInstallLayout::resetForTesting(); }
};

TEST_F(SidebarHideRuleTest, HiddenFolders)
{
    const QString projects = DuziveInstallLayout::projectsRoot();
    struct Case {
        QString path;
        std::optional<QString> name;
        bool hidden;
    };
    // A given name is judged too: Weather shows by itself but is hidden when named servotest.
    const QList<Case> cases{
        {projects + QStringLiteral("/Weather"), std::nullopt, false},
        {projects + QStringLiteral("/Weather"), QStringLiteral("servotest"), true},
        {projects + QStringLiteral("/ServoMotorBack"), std::nullopt, true},
        {projects + QStringLiteral("/_settings_test_17"), std::nullopt, true},
        {projects + QStringLiteral("/VodozevTools"), std::nullopt, true},
        {projects + QStringLiteral("/virovedaruzaz"), std::nullopt, true},
        {projects + QStringLiteral("/rever ov/App"), std::nullopt, true},
        {projects + QStringLiteral("/servotests"), std::nullopt, false},
        {testHome.home() + QStringLiteral("/Desktop/App"), std::nullopt, true},
        {testHome.path(QStringLiteral("elsewhere/App")), std::nullopt, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectDiscovery::shouldHideFromSidebar(c.path, c.name), c.hidden) << c.path.toStdString();
}

} // namespace
