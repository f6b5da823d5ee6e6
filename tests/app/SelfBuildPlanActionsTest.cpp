#include "app/SelfBuildPlanActions.h"

#include "release/ReleaseCheckoutsFixture.h"
#include "platform/WorkPool.h"
#include "services/engine/common/LocalPlanActions.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedDialogs.h"

#include <QFuture>
#include <gtest/gtest.h>

namespace {

class SelfBuildPlanActionsTest : public ReleaseCheckoutsFixture {
protected:
    SelfBuildPlanActionsTest() { SelfBuildPlanActions::install(actions); }

    // Performs on a worker, as the plan runner does, while this thread answers questions.
    ToolResult perform(const QString& summary, RequestOrigin origin, const CancelToken& cancel = CancelToken())
    {
        const LocalPlanActions::Request request{QStringLiteral("deploy duzive to the website"), source(), origin};
        QFuture<ToolResult> answer = WorkPool::run([this, summary, request, cancel] { return actions.perform(summary, request, cancel); });
        EXPECT_TRUE(processEventsUntil([&answer] { return answer.isFinished(); }, std::chrono::seconds(60)));
        return answer.isFinished() ? answer.result() : ToolResult::failure(QString());
    }

    LocalPlanActions actions;
};

TEST_F(SelfBuildPlanActionsTest, ADeployFromAnotherDeviceRunsOnlyOnceAllowedHere)
{
    const QString deploy = QStringLiteral("Deploy DUZIVE Mac Windows website");
    smokePrints("PASS: planner\n");
    ScriptedDialogs::Scope dialogs;

    dialogs->answerQuestion(false);
    const ToolResult refused = perform(deploy, RequestOrigin::remoteTask);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.text.contains("Mac DMG")) << refused.text.toStdString();
    EXPECT_FALSE(QFile::exists(source() + "/smoke-runs.log"));
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);

    dialogs->answerQuestion(true);
    const ToolResult failed = perform(deploy, RequestOrigin::remoteTask);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.text.startsWith("❌ Mac DMG build failed."));
    EXPECT_TRUE(QFile::exists(source() + "/smoke-runs.log"));

    // Typed here: never asked.
    perform(deploy, RequestOrigin::typed);
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 2);
}

TEST_F(SelfBuildPlanActionsTest, StopEndsARunningScript)
{
    ASSERT_TRUE(writeTestFile(source() + "/scripts/smoke_orchestration_intelligence.py",
                              "import pathlib, time\n"
                              "pathlib.Path(__file__).with_name('started').write_text('yes')\n"
                              "time.sleep(600)\nprint('PASS: late')\n"));
    const CancelToken cancel;
    QFuture<ToolResult> answer = WorkPool::run([this, cancel] {
        return actions.perform(QStringLiteral("Smoke test orchestration intelligence"),
                               {QStringLiteral("smoke test orchestration"), source(), RequestOrigin::typed}, cancel);
    });
    ASSERT_TRUE(processEventsUntil([this] { return QFile::exists(source() + "/scripts/started"); }, std::chrono::seconds(60)));
    cancel.cancel();
    ASSERT_TRUE(processEventsUntil([&answer] { return answer.isFinished(); }, std::chrono::seconds(60)));
    EXPECT_EQ(answer.result().text, "❌ Missing or failed " + source() + "/scripts/smoke_orchestration_intelligence.py");
    EXPECT_FALSE(answer.result().ok);
}

TEST_F(SelfBuildPlanActionsTest, EveryOwnActionIsInstalled)
{
    for (const char* summary : {"Open DUZIVE source for self-improvement", "Open DUZIVE sandbox for self-improvement",
                                "Build DUZIVE in sandbox", "Smoke test orchestration intelligence",
                                "Deploy DUZIVE Mac Windows website", "Create E2E orchestration script",
                                "Show orchestration playbook"})
        EXPECT_TRUE(actions.isInstalled(QString::fromUtf8(summary))) << summary;
    const ToolResult playbook = perform(QStringLiteral("Show orchestration playbook"), RequestOrigin::remoteTask);
    EXPECT_TRUE(playbook.ok);
    EXPECT_TRUE(playbook.text.startsWith("ORCHESTRATION PLAYBOOK"));
}

} // namespace
