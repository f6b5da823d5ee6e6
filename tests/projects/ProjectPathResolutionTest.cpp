#include "services/projects/ProjectNameSanitizer.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

namespace PNS = ProjectNameSanitizer;

class ProjectPathResolutionTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayout::resetForTesting();
        root = DuziveInstallLayout::projectsRoot();
        ASSERT_TRUE(QDir().mkpath(root));
    }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    QString xcodeFolder(const QString& name)
    {
        EXPECT_TRUE(writeTestFile(root + "/" + name + "/" + name + ".xcodeproj/project.pbxproj", "x"));
        return root + "/" + name;
    }

    QString root;
};

TEST_F(ProjectPathResolutionTest, IntendedPaths)
{
    struct Case {
        const char* prompt;
        std::optional<const char*> folder;
    };
    const Case cases[] = {
        {"build a new app called Moon Base", "MoonBase"},
        {"make the torrent client show upload speed", "Bittorrent"},
        {"add history to the business calculator", "BusinessCalculator"},
        {"fix the fan speed slider", "MacFanControl"},
        {"create a todo app in swift", "TodoApp"},
        {"what is the weather", std::nullopt},
        {"make a notes app in swift", "Notes"},
    };
    for (const Case& c : cases) {
        const auto expected = c.folder ? std::optional<QString>(root + "/" + *c.folder) : std::nullopt;
        EXPECT_EQ(PNS::intendedProjectPath(QString::fromUtf8(c.prompt), root), expected) << c.prompt;
    }
    ASSERT_TRUE(QDir().mkpath(root + "/MoonBase"));
    EXPECT_EQ(PNS::intendedProjectPath("build another app called Moon Base", root), root + "/MoonBase2");

    // The newest fan folder with an Xcode project; one without is passed over.
    ASSERT_TRUE(QDir().mkpath(root + "/FanControlOld"));
    ASSERT_TRUE(writeTestFile(root + "/MyFanApp/project.yml", "name: MyFanApp"));
    EXPECT_EQ(PNS::intendedProjectPath("fix the fan speed slider", root), root + "/MyFanApp");
}

TEST_F(ProjectPathResolutionTest, OpenProjectMatchesAndLockedPaths)
{
    EXPECT_TRUE(PNS::openProjectMatchesPrompt("/p/Anything", "add a dark mode"));
    EXPECT_FALSE(PNS::openProjectMatchesPrompt("/p/RovevovovareRurEvirori", "a tool to browse the web"));
    EXPECT_TRUE(PNS::openProjectMatchesPrompt("/p/MyCalculator", "fix the calculator"));

    EXPECT_EQ(PNS::resolveLockedSessionPath("   "), std::nullopt);
    EXPECT_EQ(PNS::resolveLockedSessionPath(root + "/OldTorrent"), std::nullopt);
    const QString torrent = xcodeFolder("Bittorrent");
    EXPECT_EQ(PNS::resolveLockedSessionPath(root + "/OldTorrent"), torrent);
    ASSERT_TRUE(QDir().mkpath(root + "/Plain"));
    EXPECT_EQ(PNS::resolveLockedSessionPath(root + "/Plain"), root + "/Plain");
    EXPECT_FALSE(PNS::shouldPreserveLockedProjectPath(root + "/Plain", "add a dark mode"));
    EXPECT_TRUE(PNS::shouldPreserveLockedProjectPath(torrent, "add a dark mode"));
}

TEST_F(ProjectPathResolutionTest, Reconcile)
{
    EXPECT_EQ(PNS::reconcileProjectPath(std::nullopt, "make the torrent client faster"), root + "/Bittorrent");
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/MyCalculatorApp", "add history to the business calculator"),
              root + "/BusinessCalculator");
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/Weather", "add history to the business calculator"),
              root + "/BusinessCalculator");
    EXPECT_EQ(PNS::reconcileProjectPath(std::nullopt, "add a dark mode"), std::nullopt);
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/Weather", "add a dark mode"), root + "/Weather");
}

} // namespace
