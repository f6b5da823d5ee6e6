/*
 * Checks SystemLoad with fixed /proc-style text and hand-made counter pairs, so those expected
 * numbers do not depend on the machine. Text the parsers cannot use yields an empty optional,
 * which is why each good case asserts the optional before reading through it. The last test reads
 * the running system and so expects plausible values, not exact ones.
 */
#include "platform/SystemLoad.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemLoad, ParsesMeminfo)
{
    const auto info = SystemLoad::parseMeminfo(QStringLiteral("MemTotal:       16000000 kB\n"
                                                              "MemFree:         1000000 kB\n"
                                                              "MemAvailable:    4000000 kB\n"
                                                              "Buffers:          200000 kB\n"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->totalBytes, 16000000LL * 1024);
    EXPECT_EQ(info->availableBytes, 4000000LL * 1024);
    // (16000000 - 4000000) / 16000000 = 0.75; counting from MemFree instead would give 0.9375.
    EXPECT_DOUBLE_EQ(info->usedFraction(), 0.75);
}

TEST(SystemLoad, MeminfoWithoutAvailableEstimatesItAndBadTextIsNothing)
{
    const auto old = SystemLoad::parseMeminfo(QStringLiteral("MemTotal: 1000 kB\nMemFree: 100 kB\n"
                                                             "Buffers: 50 kB\nCached: 250 kB\n"));
    ASSERT_TRUE(old);
    // Without MemAvailable the estimate is MemFree + Buffers + Cached: 100 + 50 + 250 = 400 kB.
    EXPECT_EQ(old->availableBytes, 400LL * 1024);
    EXPECT_EQ(SystemLoad::parseMeminfo(QString()), std::nullopt);
    EXPECT_EQ(SystemLoad::parseMeminfo(QStringLiteral("MemTotal: lots\n")), std::nullopt);
    EXPECT_DOUBLE_EQ(SystemLoad::MemoryInfo{}.usedFraction(), 0.0);
}

TEST(SystemLoad, ParsesTheCpuLineOfStat)
{
    const auto times = SystemLoad::parseStat(QStringLiteral("cpu  100 20 30 400 50 6 7 8 90 10\n"
                                                            "cpu0 50 10 15 200 25 3 3 4 45 5\n"
                                                            "intr 12345\n"));
    ASSERT_TRUE(times);
    EXPECT_EQ(times->total, 100u + 20 + 30 + 400 + 50 + 6 + 7 + 8); // guest time is inside user time
    // Waiting for I/O counts as idle: 400 + 50 = 450.
    EXPECT_EQ(times->idle, 450u);
    EXPECT_EQ(SystemLoad::parseStat(QStringLiteral("intr 1\n")), std::nullopt);
    EXPECT_EQ(SystemLoad::parseStat(QStringLiteral("cpu 1 x 3 4\n")), std::nullopt);
}

TEST(SystemLoad, BusyFractionBetweenTwoSamples)
{
    // Each pair is idle, then total: idle grew by 50 while the total grew by 200, so 1 - 50 / 200
    // = 0.75.
    EXPECT_DOUBLE_EQ(SystemLoad::cpuBusyFraction({100, 1000}, {150, 1200}), 0.75);
    // No ticks passed, so there is no total to divide by.
    EXPECT_DOUBLE_EQ(SystemLoad::cpuBusyFraction({100, 1000}, {100, 1000}), 0.0);
    // A counter that went backwards (a new boot, a wrapped value) is no load.
    EXPECT_DOUBLE_EQ(SystemLoad::cpuBusyFraction({100, 1000}, {50, 900}), 0.0);
}

TEST(SystemLoad, ReadsThisMachine)
{
    const auto memory = SystemLoad::memory();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->totalBytes, 0);
    EXPECT_TRUE(SystemLoad::cpuTimes());
}

} // namespace
