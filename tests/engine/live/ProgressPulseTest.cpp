/*
 * Drives a progress pulse by moving the test clock and reads the steps it reports from the
 * recording host. A pulse reports its starting fraction at once and then a little more every 900
 * milliseconds while it stays below its upper bound.
 */
#include "LiveStateFixture.h"

#include <chrono>
#include <limits>

namespace {

using ProgressPulseTest = LiveStateFixture;

QList<double> fractions(const RecordingLiveHost& host)
{
    QList<double> applied;
    for (const RecordingLiveHost::Progress& progress : host.progress)
        applied.append(progress.fraction);
    return applied;
}

TEST_F(ProgressPulseTest, PulseStepsBelowItsUpperBound)
{
    // The reports are 0.14, 0.16, 0.18 and 0.20. The next would be 0.22, the bound itself, so the
    // pulse ends there and the remaining ticks add nothing.
    pulse.start(0.14, 0.22, QStringLiteral("Planning"), QString());
    for (int i = 0; i < 6; ++i)
        clockScope.clock().advance(std::chrono::milliseconds(900));
    const QList<double> applied = fractions(host);
    ASSERT_EQ(applied.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(applied[i], 0.14 + 0.02 * i, 1e-9);
    EXPECT_FALSE(pulse.isRunning());

    // A new pulse replaces the running one; stop ends it.
    host.progress.clear();
    pulse.start(0.1, 0.5, QStringLiteral("A"), QString());
    pulse.start(0.3, 0.5, QStringLiteral("B"), QString());
    clockScope.clock().advance(std::chrono::milliseconds(900));
    pulse.stop();
    clockScope.clock().advance(std::chrono::milliseconds(9000));
    // One report from A at 0.1, then B at 0.3 and 0.32. A fourth would mean that A still ticks or
    // that stop did not hold.
    ASSERT_EQ(host.progress.size(), 3);
    EXPECT_NEAR(host.progress[2].fraction, 0.32, 1e-9);
    EXPECT_EQ(host.progress[2].phase, QStringLiteral("B"));
}

TEST_F(ProgressPulseTest, NoPulseWithoutRoomToMove)
{
    // Comparisons with NaN are false, so a check for from being at or above to would not catch it
    // by itself.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double from;
        double to;
    } cases[] = {{"from at to", 0.5, 0.5}, {"from above to", 0.6, 0.5}, {"from NaN", nan, 0.5}, {"to NaN", 0.1, nan}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pulse.start(c.from, c.to, QStringLiteral("Planning"), QStringLiteral("d"), QStringLiteral("m"));
        // Long enough for three steps, so a pulse that only started late would show too.
        clockScope.clock().advance(std::chrono::milliseconds(2700));
        EXPECT_TRUE(host.progress.isEmpty());
        EXPECT_FALSE(pulse.isRunning());
    }
    // The model name travels with every step.
    pulse.start(0.1, 0.2, QStringLiteral("Planning"), QStringLiteral("d"), QStringLiteral("m"));
    clockScope.clock().advance(std::chrono::milliseconds(900));
    // The report made at the start and one step after it.
    ASSERT_EQ(host.progress.size(), 2);
    EXPECT_EQ(host.progress[1].model, QStringLiteral("m"));
    EXPECT_EQ(host.progress[1].detail, QStringLiteral("d"));
}

} // namespace
