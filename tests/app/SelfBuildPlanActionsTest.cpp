#include "app/SelfBuildPlanActions.h"

#include "release/ReleaseCheckoutsFixture.h"
#include "platform/WorkPool.h"
#include "services/engine/LocalPlanActions.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedDialogs.h"

#include <QFuture>
#include <gtest/gtest.h>

namespace {

class SelfBuildPlanActionsTest : public ReleaseCheckoutsFixture {
protected:
    SelfBuildPlanActionsTest() { SelfBuildPlanActions::install(actions); }

    // Performs on a worker, as the plan runner does, while this thread answers questions.
    QString perform(const QString& summary, RequestOrigin origin, const CancelToken& cancel = CancelToken())
    {
        const LocalPlanActions::Request request{QStringLiteral("deploy duzive to the website"), source(), origin};
        QFuture<QString> answer = WorkPool::run([this, summary, request, cancel] { return actions.perform(summary, request, cancel); });
        EXPECT_TRUE(processEventsUntil([&answer] { return answer.isFinished(); }, std::chrono::seconds(60)));
        return answer.isFinished() ? answer.result() : QString();
    }

    LocalPlanActions actions;
};

TEST_F(SelfBuildPlanActionsTest, ADeployFromAnotherDeviceRunsOnlyOnceAllowedHere)
{
    const QString deploy = QStringLiteral("Deploy DUZIVE Mac Windows website");
    smokePrints("PASS: planner\n");
    ScriptedDialogs::Scope dialogs;

    dialogs->answerQuestion(false);
    const QString refused = perform(deploy, RequestOrigin::remoteTask);
    EXPECT_FALSE(refused.contains("Mac DMG")) << refused.toStdString();
    EXPECT_FALSE(QFile::exists(source() + "/smoke-runs.log"));
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);

    dialogs->answerQuestion(true);
    EXPECT_TRUE(perform(deploy, RequestOrigin::remoteTask).startsWith("❌ Mac DMG build failed."));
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
    QFuture<QString> answer = WorkPool::run([this, cancel] {
        return actions.perform(QStringLiteral("Smoke test orchestration intelligence"),
                               {QStringLiteral("smoke test orchestration"), source(), RequestOrigin::typed}, cancel);
    });
    ASSERT_TRUE(processEventsUntil([this] { return QFile::exists(source() + "/scripts/started"); }, std::chrono::seconds(60)));
    cancel.cancel();
    ASSERT_TRUE(processEventsUntil([&answer] { return answer.isFinished(); }, std::chrono::seconds(60)));
    EXPECT_EQ(answer.result(), "❌ Missing or failed " + source() + "/scripts/smoke_orchestration_intelligence.py");
}

TEST_F(SelfBuildPlanActionsTest, EveryOwnActionIsInstalled)
{
    for (const char* summary : {"Open DUZIVE source for self-improvement", "Open DUZIVE sandbox for self-improvement",
                                "Build DUZIVE in sandbox", "Smoke test orchestration intelligence",
                                "Deploy DUZIVE Mac Windows website", "Create E2E orchestration script",
                                "Show orchestration playbook"})
        EXPECT_TRUE(actions.isInstalled(QString::fromUtf8(summary))) << summary;
    EXPECT_TRUE(perform(QStringLiteral("Show orchestration playbook"), RequestOrigin::remoteTask)
                    .startsWith("ORCHESTRATION PLAYBOOK"));
}

} // namespace
