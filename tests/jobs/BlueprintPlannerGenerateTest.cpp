/*
 * Runs the blueprint planner against two scripted model servers, once for each wire format. The
 * architect server answers at once, fails, or holds its answer, while the bystander server exists
 * to show that the caller's own profile is not asked. Time comes from the scoped clock, so the 45
 * second limit is reached by advancing it and not by waiting. Whether the model's plan or the
 * fallback came back is read from the job ids: two for the scripted reply, six for the fallback.
 */
#include "services/jobs/BlueprintPlanner.h"

#include "support/ClosedModelRoutes.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedModelServer.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using WireFormat = ScriptedModelServer::WireFormat;

// A reply of the architect with two jobs.
const QString kArchitectReply = QString::fromUtf8(
    QJsonDocument(QJsonObject{
                      {"architecture", "Layers"},
                      {"jobs", QJsonArray{QJsonObject{{"id", "job-1"}, {"title", "Look"}, {"owner_role", "explore"}},
                                          QJsonObject{{"id", "job-2"}, {"title", "Build"}}}}})
        .toJson(QJsonDocument::Compact));

// Keeps the order of the jobs, so the comparisons also fail when the right jobs come in the wrong
// order.
QStringList jobIDs(const MissionBlueprint& blueprint)
{
    QStringList ids;
    for (const MissionJob& job : blueprint.jobs)
        ids.append(job.id);
    return ids;
}

const QStringList kFallbackJobs{"job-1", "job-2", "job-3", "job-4", "job-5", "job-6"};

// Resumes a coroutine once the shared clock has moved on by `delay`.
struct ClockWait {
    std::chrono::milliseconds delay;
    // Holds the pending timer for as long as the awaiter lives, which is until the coroutine goes
    // on.
    std::shared_ptr<void> timer;
    bool await_ready() const noexcept { return false; }
    // Reached on each wait, since await_ready returns false. The timer starts at this moment, so
    // the clock has to be advanced after the coroutine has suspended.
    void await_suspend(std::coroutine_handle<> waiting)
    {
        timer = Clock::shared().singleShot(delay, nullptr, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

class BlueprintGenerateTest : public ::testing::TestWithParam<WireFormat> {
protected:
    void SetUp() override { closeModelRoutes(); }

    // A registry whose second profile is the architect on the scripted server.
    BlueprintPlanner::ArchitectRegistry registry(ModelCallRace::ProfileResolver resolve = {})
    {
        return {{bystander.profile("Coder"), architect.profile("Fable Architect")}, std::move(resolve)};
    }

    QCoro::Task<MissionBlueprint> generate(const QString& prompt,
                                           std::optional<BlueprintPlanner::ArchitectRegistry> with)
    {
        // The profile named "Caller" points at the bystander server, so a planner that used it
        // would leave a conversation there.
        return BlueprintPlanner::generate(&context, prompt, "discovered", bystander.profile("Caller"), std::move(with));
    }

    // Runs the loop until the architect has the request.
    void waitForTheCall() const
    {
        // ASSERT_TRUE returns from the function it stands in and so needs a void one; this is why
        // the wait is a helper of its own.
        ASSERT_TRUE(processEventsUntil([this] { return !architect.conversations().isEmpty(); }));
    }

    // A blueprint whose architect holds its answer, one millisecond before the limit.
    QCoro::Task<MissionBlueprint> heldUntilTheLastMillisecond()
    {
        architect.replyTextHeld(kArchitectReply);
        QCoro::Task<MissionBlueprint> task = generate("build a shop", registry());
        waitForTheCall();
        // The limit is 45000 ms, so this stops 1 ms short. The events are processed next, to give
        // a timeout that came too early the chance to show before the task is checked.
        clockScope.clock().advance(44999ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(task.isReady());
        EXPECT_EQ(architect.http().openClientConnections(), 1);
        // The task is handed back unfinished. The caller then either releases the answer or moves
        // the clock by the last millisecond.
        return task;
    }

    // Members are built in this order and destroyed in reverse, so the home and the clock scope
    // are in place before the servers start and outlast them.
    TestHome home;
    TestClock::Scope clockScope;
    ScriptedModelServer architect{"127.0.0.1", "fable-architect", GetParam()};
    ScriptedModelServer bystander{"127.0.0.1", "coder", GetParam()};
    QObject context;
};

TEST_P(BlueprintGenerateTest, TheArchitectsAnswerBecomesTheBlueprint)
{
    architect.replyText(kArchitectReply);
    // Counted by reference from inside the resolver. waitFor finishes the whole call before this
    // variable goes out of scope.
    int resolved = 0;
    const MissionBlueprint blueprint = QCoro::waitFor(generate(
        "build a shop", registry([&resolved](ModelProfile profile) -> QCoro::Task<ModelProfile> {
            ++resolved;
            co_return profile;
        })));

    EXPECT_EQ(jobIDs(blueprint), (QStringList{"job-1", "job-2"}));
    EXPECT_EQ(blueprint.architecture, "Layers");
    EXPECT_EQ(resolved, 1);
    // The caller's profile chooses nothing: only the architect was asked.
    EXPECT_TRUE(bystander.conversations().isEmpty());
    const auto conversations = architect.conversations();
    ASSERT_EQ(conversations.size(), 1);
    ASSERT_EQ(conversations[0].size(), 2);
    const QStringList system = conversations[0][0].value("content").split('\n');
    ASSERT_EQ(system.size(), 25);
    EXPECT_EQ(system[0], "You are a senior software architect. Output a structured mission blueprint as JSON only (no "
                         "markdown fences).");
    EXPECT_EQ(system[15], "      \"parallel_group\": null or \"group-a\",");
    EXPECT_EQ(system[24], "Max 20 jobs. First job should be explore/discover if codebase unknown. Last jobs should "
                          "verify/build.");
    EXPECT_EQ(conversations[0][1].value("role"), "user");
    EXPECT_EQ(conversations[0][1].value("content"), "User task:\nbuild a shop\n\nDiscovery snapshot:\ndiscovered");
}

TEST_P(BlueprintGenerateTest, AnUnreadableAnswerOrAFailedCallGivesTheFallback)
{
    // The sentence before the object makes the reply unreadable, although the JSON after it is the
    // same one that works elsewhere.
    architect.replyText("Sure! Here is a plan:\n" + kArchitectReply);
    EXPECT_EQ(jobIDs(QCoro::waitFor(generate("build a shop", registry()))), kFallbackJobs);

    architect.http().enqueue("POST", architect.chatPath(), FakeHttpServer::json("{}", 500));
    EXPECT_EQ(jobIDs(QCoro::waitFor(generate("build a shop", registry()))), kFallbackJobs);

    // Without a registry the built-in preset is asked, which no server answers here.
    architect.replyText(kArchitectReply);
    // Taken after the two calls above, so an equal count afterwards shows that the architect was
    // not asked again, even though an answer was ready for it.
    const qsizetype asked = architect.conversations().size();
    EXPECT_EQ(jobIDs(QCoro::waitFor(generate("build a shop", std::nullopt))), kFallbackJobs);
    EXPECT_EQ(architect.conversations().size(), asked);
}

TEST_P(BlueprintGenerateTest, AnAnswerJustInsideTheLimitIsTaken)
{
    QCoro::Task<MissionBlueprint> task = heldUntilTheLastMillisecond();
    architect.http().releaseHeld();
    const MissionBlueprint blueprint = QCoro::waitFor(std::move(task));

    EXPECT_EQ(jobIDs(blueprint), (QStringList{"job-1", "job-2"}));
    // The connection ended normally, in contrast to the case at the limit, where the planner drops
    // it.
    EXPECT_EQ(architect.http().droppedConnections(), 0);
}

TEST_P(BlueprintGenerateTest, AtTheLimitTheCallIsDroppedBeforeTheFallbackReturns)
{
    QCoro::Task<MissionBlueprint> task = heldUntilTheLastMillisecond();
    // Brings the total to exactly 45000 ms, which already counts as too late.
    clockScope.clock().advance(1ms);
    const MissionBlueprint blueprint = QCoro::waitFor(std::move(task));

    // The call had closed its connection when the planner returned, and the server saw
    // it go while it held the answer.
    EXPECT_EQ(architect.http().openClientConnections(), 0);
    EXPECT_TRUE(architect.http().waitForDroppedConnections(1));
    EXPECT_EQ(jobIDs(blueprint), kFallbackJobs);
    EXPECT_EQ(blueprint.intake, "build a shop");
}

TEST_P(BlueprintGenerateTest, TheLimitStartsOnceTheProfileIsResolved)
{
    architect.replyTextHeld(kArchitectReply);
    // The resolver takes 40 s of clock time before it returns the profile, and the request can go
    // out only after that.
    QCoro::Task<MissionBlueprint> task
        = generate("build a shop", registry([](ModelProfile profile) -> QCoro::Task<ModelProfile> {
              co_await ClockWait{40s, nullptr};
              co_return profile;
          }));
    clockScope.clock().advance(40s);
    waitForTheCall();

    // 84 s after the start, but 44 s after the resolution.
    clockScope.clock().advance(44s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    architect.http().releaseHeld();
    EXPECT_EQ(jobIDs(QCoro::waitFor(std::move(task))), (QStringList{"job-1", "job-2"}));
}

// The name function gives readable suffixes, and it must keep to letters, digits and underscores,
// because GoogleTest accepts nothing else in a test name.
INSTANTIATE_TEST_SUITE_P(WireFormats, BlueprintGenerateTest,
                         ::testing::Values(WireFormat::ollama, WireFormat::openAICompatible),
                         [](const ::testing::TestParamInfo<WireFormat>& info) {
                             return info.param == WireFormat::ollama ? "Ollama" : "OpenAICompatible";
                         });

} // namespace
