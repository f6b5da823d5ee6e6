/*
 * Checks which project folder a chat request works in: none when no folder is locked, and the
 * locked one even if the request's words point elsewhere.
 */
#include "services/engine/runs/WorkableProjectPath.h"

#include "engine/ChatSessionTestSupport.h"
#include "engine/EngineFixture.h"

#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"

namespace {

class WorkableProjectPathTest : public EngineFixture {
protected:
    // The install layout is reset through a static call, so it is done on both sides of a test.
    // The base fixture is built first and destroyed last, so both resets run while it exists.
    WorkableProjectPathTest() { DuziveInstallLayout::resetForTesting(); }
    ~WorkableProjectPathTest() override { DuziveInstallLayout::resetForTesting(); }
};

TEST_F(WorkableProjectPathTest, KeepsTheLockedProjectForABrowserFeature)
{
    // A missing path and an empty one give the same result: no project.
    EXPECT_EQ(WorkableProjectPath::resolveWorkableChatProjectPath(std::nullopt, "add tabs"), std::nullopt);
    EXPECT_EQ(WorkableProjectPath::resolveWorkableChatProjectPath(QString(), "add tabs"), std::nullopt);

    // The locked folder is not opened yet (only its project.yml), so the request's
    // own project name would steer the choice.
    const QString notes = PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("NotesApp"));
    ASSERT_TRUE(writeTestFile(notes + "/project.yml", "name: NotesApp\n"));
    // A second project, so that the locked folder is not the only one that could be picked.
    makeChatTestProject(QStringLiteral("RovevovovareRurEvirori"));
    const std::optional<QString> workable
        = WorkableProjectPath::resolveWorkableChatProjectPath(notes,
                                                              QStringLiteral("add a web browser tab to the notes app"));
    EXPECT_EQ(workable, notes);
}

} // namespace
