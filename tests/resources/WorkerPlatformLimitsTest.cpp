#include "services/jobs/TaskOrchestrator.h"
#include "services/resources/WorkerPlatformLimits.h"

#include <gtest/gtest.h>

namespace {

struct CountCase {
    int requested;
    const char* prompt;
    int expected;
};

TEST(WorkerPlatformLimitsTest, WorkerCountFollowsBatchCountThenKeywordGroups)
{
    const CountCase cases[] = {
        {0, "", 2},                                        // raised to the floor
        {100, "tell me about the weather", 6},             // no keyword
        {100, "please fix the build", 8},                  // build group before fix group
        {100, "a quick website", 4},                       // fix group before website group
        {100, "rebuild the thing", 8},                     // substring: re*build*
        {100, "python server please", 8},
        {7, "make 20 pdf files", 7},                       // batch, but the base is smaller
        {100, "make 20 pdf files", 20},                    // batch count wins
        {100, "write 200 pages", 64},                      // ceiling
        {100, "write 1 page quickly", 4},                  // a batch of one is ignored: "quick"
        {100, "summarise 99999999999999999999 pages", 6},  // a number past 64 bits is no batch
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(WorkerPlatformLimits::hyperWorkerCount(c.requested, QString::fromUtf8(c.prompt)), c.expected)
            << c.requested << " / " << c.prompt;
}

TEST(WorkerPlatformLimitsTest, BatchCountReadsTheFirstCountedUnit)
{
    EXPECT_EQ(TaskOrchestrator::extractBatchCount(QStringLiteral("make 12files and 3 pages")), 12);
    EXPECT_EQ(TaskOrchestrator::extractBatchCount(QStringLiteral("print 007 items")), 7);
    EXPECT_EQ(TaskOrchestrator::extractBatchCount(QStringLiteral("build 3 apps")), std::nullopt);
    // The caller lower-cases: upper-case units do not match here.
    EXPECT_EQ(TaskOrchestrator::extractBatchCount(QStringLiteral("5 PAGES")), std::nullopt);
}

TEST(WorkerPlatformLimitsTest, ArmyLabelAndCapacity)
{
    using WorkerPlatformLimits::liveArmyLabel;
    EXPECT_EQ(liveArmyLabel(0, 0, 8, 0, true), QStringLiteral("Arming · 0/8"));
    EXPECT_EQ(liveArmyLabel(0, 0, 0, 0, true), QStringLiteral("Arming · 0/0")); // not raised while arming
    EXPECT_EQ(liveArmyLabel(1, 0, 8, 0, true), QStringLiteral("1 live · 2 AI · 0/8 workers"));
    EXPECT_EQ(liveArmyLabel(3, 5, 8, 2, false), QStringLiteral("3 live · 2 AI · 5/8 workers · 2 queued"));
    EXPECT_EQ(liveArmyLabel(3, 5, 8, 0, false), QStringLiteral("3 live · 2 AI · 5/8 workers"));
    EXPECT_EQ(liveArmyLabel(2, -4, 0, 0, false), QStringLiteral("2 live · 2 AI · 0/1 workers"));
    EXPECT_EQ(WorkerPlatformLimits::capacitySummary(),
              QStringLiteral("2 GPUs · 2 AI slots (90%) · up to 64 workers · 1 nodes"));
}

} // namespace
