#include "services/understanding/LocalIntentRouter.h"

#include "services/projects/ProjectDiscovery.h"
#include "support/InstalledStudioFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An installed studio (bundle and Projects folder on disk) with discovery switched on.
class ProjectLookupTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        appSupport = ProjectDiscovery::duziveProjectsRoot();
    }

    // A folder under `root` holding the marker (a "project.yml" file or an Xcode project).
    QString project(const QString& root, const QString& relative, const QString& marker = "project.yml")
    {
        const QString folder = root + "/" + relative;
        const QString file = marker.endsWith(".xcodeproj") ? folder + "/" + marker + "/project.pbxproj"
                                                           : folder + "/" + marker;
        EXPECT_TRUE(writeTestFile(file, "x"));
        return folder;
    }
    QString both(const QString& root, const QString& relative)
    {
        project(root, relative, lastOf(relative) + ".xcodeproj");
        return project(root, relative);
    }
    static QString lastOf(const QString& path) { return path.section('/', -1); }

    QString appSupport;
};

TEST_F(ProjectLookupTest, FindsTheBestMatchingProjectAndNeverAnother)
{
    const QString tone = both(projects, "ToneGenerator");
    const QString business = both(projects, "BusinessCalculator");
    const QString advanced = both(projects, "AdvancedCalculator");
    const QString ledger = project(appSupport, "Ledgers/PocketLedger", "PocketLedger.xcodeproj");
    project(projects, ".hidden/SecretApp");
    ASSERT_TRUE(QDir().mkpath(projects + "/Weather")); // no marker: not a project

    struct Case {
        const char* request;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"tone generator", tone},
        {"the tomne genrator", tone},
        {"open the business calculator", business},
        {"advanced calculator", advanced},
        {"pocket ledger", ledger}, // second root, two levels down
        {"ledger", ledger},        // partial name
        {"weather", std::nullopt}, // a folder, but not a project
        {"secret app", std::nullopt}, // hidden folders are skipped
        // Nothing here matches: no project at all, never some other one.
        {"delete the recipe organizer", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalIntentRouter::findProject(c.request), c.expected) << c.request;
}

TEST_F(ProjectLookupTest, DepthTiesDiscoveryPauseAndOwnSource)
{
    const QString three = project(projects, "a/b/Shallow");
    project(projects, "a/b/c/Deeper");
    EXPECT_EQ(LocalIntentRouter::findProject("shallow"), three);
    EXPECT_EQ(LocalIntentRouter::findProject("deeper"), std::nullopt); // four levels below the root

    // Equal scores: the first in root order, then name order, wins.
    const QString first = project(projects, "Alpha/Timer");
    project(projects, "Beta/Timer");
    project(appSupport, "Timer2/Timer");
    EXPECT_EQ(LocalIntentRouter::findProject("timer"), first);

    // The studio's own source tree never yields a project.
    project(projects, "DUZIVE-Source/Widgets/Gadget");
    EXPECT_EQ(LocalIntentRouter::findProject("gadget"), std::nullopt);

    ProjectDiscovery::discoveryPaused.set(true);
    EXPECT_EQ(LocalIntentRouter::findProject("timer"), std::nullopt);
    ProjectDiscovery::discoveryPaused.remove(); // absent means paused
    EXPECT_EQ(LocalIntentRouter::findProject("timer"), std::nullopt);
}

TEST_F(ProjectLookupTest, ScoresAndSearchTerms)
{
    using LocalIntentRouter::scoreProject;
    EXPECT_EQ(scoreProject("/p/ToneGenerator", "ToneGenerator", true, true, {"tone generator", "tone"}), 265);
    EXPECT_EQ(scoreProject("/p/ToneGenerator", "ToneGenerator", true, true, {"tone generator", "tone", "tomne"}), 265);
    // Both calculator words: neither preference applies.
    EXPECT_EQ(scoreProject("/p/BusinessCalculator", "BusinessCalculator", true, false, {"business", "advanced"}),
              55 + 40);
    EXPECT_EQ(scoreProject("/p/AdvancedCalculator", "AdvancedCalculator", true, false, {"business calculator"}),
              40 - 120);
    EXPECT_EQ(scoreProject("/p/RovevovovareRurEvirori", "RovevovovareRurEvirori", false, true, {"torrent"}), 20 - 100);
    EXPECT_EQ(scoreProject("/p/ServoTest/Tone", "Tone", true, false, {"tone"}), 100 + 40 - 35);

    const QStringList terms = LocalIntentRouter::projectSearchTerms("Open my Bit Torrent app", "Bittorrent");
    for (const char* term : {"bittorrent", "open", "bit", "torrent", "app", "bittorrentclient", "allfeaturesliek"})
        EXPECT_TRUE(terms.contains(term)) << term;
    EXPECT_FALSE(terms.contains("my"));
}

TEST_F(ProjectLookupTest, TopLevelLookupsAndDefaults)
{
    EXPECT_EQ(LocalIntentRouter::scaffoldRoot("make it on my Desktop"), "~/Desktop");
    EXPECT_EQ(LocalIntentRouter::scaffoldRoot("make a timer"), projects);

    ASSERT_TRUE(writeTestFile(appSupport + "/Calculus", "a file, not a folder"));
    ASSERT_TRUE(QDir().mkpath(projects + "/Ca"));
    ASSERT_TRUE(QDir().mkpath(projects + "/MyCalc"));
    EXPECT_EQ(LocalIntentRouter::resolveKnownProjectPath("ab"), std::nullopt);
    EXPECT_EQ(LocalIntentRouter::resolveKnownProjectPath("calc"), projects + "/Ca");

    EXPECT_EQ(LocalIntentRouter::preferredRunTargetFromDisk(), std::nullopt);
    const QString older = project(projects, "Zeta", "Zeta.xcodeproj");
    const QString newer = project(projects, "Alpha", "Alpha.xcodeproj");
    QFile(older).setFileTime(QDateTime::fromSecsSinceEpoch(1000), QFileDevice::FileModificationTime);
    QFile(newer).setFileTime(QDateTime::fromSecsSinceEpoch(2000), QFileDevice::FileModificationTime);
    EXPECT_EQ(LocalIntentRouter::mostRecentScaffoldProject(), newer);
    EXPECT_EQ(LocalIntentRouter::preferredRunTargetFromDisk(), newer);
    // A named run target in the second root beats a newer one in the first.
    const QString fan = project(projects, "MacFanControl", "Fan.xcodeproj");
    project(appSupport, "ToneGenerator", "Tone.xcodeproj");
    EXPECT_EQ(LocalIntentRouter::preferredRunTargetFromDisk(), fan);

    EXPECT_TRUE(LocalIntentRouter::hasRealXcodeProject(fan));
    EXPECT_FALSE(LocalIntentRouter::hasRealXcodeProject(projects + "/MyCalc"));
    EXPECT_FALSE(LocalIntentRouter::hasRealXcodeProject(projects + "/Missing"));
}

} // namespace
