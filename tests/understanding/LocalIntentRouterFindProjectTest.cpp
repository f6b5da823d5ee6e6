#include "services/understanding/LocalIntentRouter.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "support/TestHome.h"

#include <QDir>

namespace {

class FindProjectTest : public TestHomeFixture {
protected:
    void SetUp() override { DuziveInstallLayout::resetForTesting(); }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    QString project(const QString& relative, const QString& marker = "project.yml")
    {
        const QString folder = DuziveInstallLayout::projectsRoot() + "/" + relative;
        EXPECT_TRUE(writeTestFile(folder + "/" + marker + (marker.endsWith(".xcodeproj") ? "/project.pbxproj" : ""),
                                  "x"));
        return folder;
    }
};

TEST_F(FindProjectTest, BestNameMatchAmongProjectFolders)
{
    EXPECT_EQ(LocalIntentRouter::findProject("ToneGenerator"), std::nullopt); // no Projects folder yet

    // Not a project: no project.yml and no .xcodeproj.
    ASSERT_TRUE(QDir().mkpath(DuziveInstallLayout::projectsRoot() + "/ToneGenerator"));
    EXPECT_EQ(LocalIntentRouter::findProject("ToneGenerator"), std::nullopt);

    const QString partial = project("ToneGeneratorPro");
    EXPECT_EQ(LocalIntentRouter::findProject("ToneGenerator"), partial);
    const QString exact = project("Audio/tone-generator", "Tone.xcodeproj");
    EXPECT_EQ(LocalIntentRouter::findProject("ToneGenerator"), exact);
    EXPECT_EQ(LocalIntentRouter::findProject("Tone Generator"), exact);

    const QString tuner = project("GuitarTunerApp");
    EXPECT_EQ(LocalIntentRouter::findProject("GuitarTuner"), tuner);
    EXPECT_EQ(LocalIntentRouter::findProject("Weather"), std::nullopt);
    EXPECT_EQ(LocalIntentRouter::findProject(""), std::nullopt);

    // Deeper than three levels is not searched.
    project("a/b/c/Deep");
    EXPECT_EQ(LocalIntentRouter::findProject("Deep"), std::nullopt);
}

} // namespace
