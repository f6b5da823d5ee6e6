#include "services/ai/GPUComputePolicy.h"
#include "services/resources/ResourceSettings.h"
#include "services/resources/ProcessCpuSampler.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Waits for one slot in the background and notes when it holds it.
struct Waiter {
    bool holds = false;
};

QCoro::Task<> waitForSlot(ResourceThrottleMonitor* monitor, QString label, double timeout, Waiter* waiter,
                          CancelToken cancel = {})
{
    co_await monitor->acquireInferenceSlot(std::move(label), timeout, std::move(cancel));
    waiter->holds = true;
}

class ResourceThrottleMonitorTest : public TestHomeFixture {
protected:
    TestClock::Scope clock;
    ResourceThrottleMonitor monitor;
};

TEST_F(ResourceThrottleMonitorTest, ThirdCallerQueuesUntilASlotIsReleased)
{
    Waiter first, second, third;
    waitForSlot(&monitor, QStringLiteral("foreground"), 90, &first);
    waitForSlot(&monitor, QStringLiteral("background"), 90, &second);
    EXPECT_TRUE(first.holds && second.holds);
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("GPU slot 2/2 · background"));

    waitForSlot(&monitor, QStringLiteral("worker"), 90, &third);
    EXPECT_FALSE(third.holds);
    EXPECT_TRUE(monitor.waitingForGPU());
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("GPU busy — queued (2/2) · worker · up to 90 s"));

    clock.clock().advance(10s); // 25 polls, still full
    EXPECT_FALSE(third.holds);
    monitor.releaseInferenceSlot();
    EXPECT_FALSE(third.holds); // the next poll finds it
    clock.clock().advance(400ms);
    EXPECT_TRUE(third.holds);
    EXPECT_FALSE(monitor.waitingForGPU());
    EXPECT_EQ(monitor.inFlightInference(), 2);
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("GPU slot 2/2 · worker"));
}

TEST_F(ResourceThrottleMonitorTest, SlotLimitComesFromTheSettings)
{
    const struct {
        std::optional<qint64> stored;
        int limit;
    } cases[] = {{std::nullopt, 2}, {0, 2}, {-3, 2}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        if (c.stored)
            ResourceSettings::maxConcurrentGPUInference.set(*c.stored);
        else
            ResourceSettings::maxConcurrentGPUInference.remove();
        EXPECT_EQ(ResourceSettings::inferenceSlotLimit(), c.limit);
    }
}

TEST_F(ResourceThrottleMonitorTest, DeadlinePassesWithASlotAboveTheLimit)
{
    ResourceSettings::maxConcurrentGPUInference.set(1);
    Waiter first, late;
    waitForSlot(&monitor, QStringLiteral("a"), 90, &first);
    waitForSlot(&monitor, QStringLiteral("b"), 90, &late);
    QSignalSpy status(&monitor, &ResourceThrottleMonitor::statusLineChanged);
    clock.clock().advance(89'600ms);
    EXPECT_FALSE(late.holds);
    clock.clock().advance(400ms);
    EXPECT_TRUE(late.holds);
    EXPECT_EQ(monitor.inFlightInference(), 2);
    ASSERT_GE(status.count(), 2);
    EXPECT_EQ(status.at(status.count() - 2).first().toString(), QStringLiteral("GPU busy — continuing with local Xcode tools (b)"));
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("GPU slot 2/1 · b"));
    // Every poll waited 0.4 s on the clock: no spin on the main thread.
    EXPECT_TRUE(clock.clock().sleeps().isEmpty());

    monitor.releaseInferenceSlot();
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("GPU slot 2/1 · b"));
    monitor.releaseInferenceSlot();
    monitor.releaseInferenceSlot(); // more releases than slots
    EXPECT_EQ(monitor.inFlightInference(), 0);
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("GPU queue idle"));
}

TEST_F(ResourceThrottleMonitorTest, ThrottledCpuHoldsCallersWithFreeSlots)
{
    monitor.applyCpuSample(12.34);
    EXPECT_TRUE(monitor.isCPUThrottled());
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("CPU throttle ON (12.3% > 5%)"));

    Waiter waiter;
    waitForSlot(&monitor, QStringLiteral("foreground"), 90, &waiter);
    EXPECT_FALSE(waiter.holds);
    EXPECT_FALSE(monitor.waitingForGPU());
    EXPECT_EQ(monitor.statusLine(),
              QStringLiteral("CPU > 5% — throttling · foreground (model servers at 12.3%) · up to 90 s"));

    monitor.applyCpuSample(30); // still throttled: the line stays
    EXPECT_EQ(monitor.statusLine(),
              QStringLiteral("CPU > 5% — throttling · foreground (model servers at 12.3%) · up to 90 s"));
    monitor.applyCpuSample(4.96);
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("CPU stable (5.0%)"));
    clock.clock().advance(400ms);
    EXPECT_TRUE(waiter.holds);

    ResourceSettings::agentCpuCapPercent.set(50.9);
    monitor.applyCpuSample(51);
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("CPU throttle ON (51.0% > 50%)"));
}

TEST_F(ResourceThrottleMonitorTest, OnlyLocalModelServersCount)
{
    // Two seconds at 100 ticks a second: 200 ticks are one core. This program and a
    // second copy of it are busy; the model servers used a tenth of a core each.
    using P = ProcessCpuSampler::Process;
    const QList<P> before{{1, 1, "duzive", 0}, {2, 1, "duzive", 0}, {3, 1, "ollama", 0}, {4, 1, "llama-server", 0},
                          {5, 1, "mlx_lm.server", 0}, {6, 1, "bash", 0}};
    const QList<P> now{{1, 1, "duzive", 300}, {2, 1, "duzive", 150}, {3, 1, "ollama", 20}, {4, 1, "llama-server", 20},
                       {5, 1, "mlx_lm.server", 20}, {6, 1, "bash", 400}};
    EXPECT_DOUBLE_EQ(
        ProcessCpuSampler::percentBetween(before, now, 2.0, 100, ResourceThrottleMonitor::agentProcessFragments), 30.0);
}

TEST_F(ResourceThrottleMonitorTest, StoppedCallerStopsWaiting)
{
    ResourceSettings::maxConcurrentGPUInference.set(1);
    Waiter holder, stopped;
    waitForSlot(&monitor, QStringLiteral("foreground"), 90, &holder);
    CancelToken stop;
    waitForSlot(&monitor, QStringLiteral("background"), 90, &stopped, stop);
    clock.clock().advance(2s);
    EXPECT_FALSE(stopped.holds);
    stop.cancel();
    clock.clock().advance(400ms); // its next poll, not the deadline 88 s later
    EXPECT_TRUE(stopped.holds);
    EXPECT_EQ(monitor.inFlightInference(), 2); // its caller gives it straight back
}

TEST_F(ResourceThrottleMonitorTest, EveryRequestForcesGpuWhileGpuOnly)
{
    GPUComputePolicy::Settings::forceGPU.set(false);
    Waiter waiter;
    waitForSlot(&monitor, QStringLiteral("x"), 90, &waiter);
    EXPECT_EQ(GPUComputePolicy::Settings::forceGPU.stored(), true);
    EXPECT_EQ(GPUComputePolicy::Settings::preferGPU.stored(), true);

    GPUComputePolicy::Settings::gpuOnly.set(false);
    GPUComputePolicy::Settings::forceGPU.set(false);
    waitForSlot(&monitor, QStringLiteral("y"), 90, &waiter);
    EXPECT_EQ(GPUComputePolicy::Settings::forceGPU.stored(), false);
}

TEST_F(ResourceThrottleMonitorTest, SlotLeaseIsGivenBackWhenItsHolderEnds)
{
    {
        auto task = monitor.takeInferenceSlot(QStringLiteral("lease"), 90);
        ASSERT_TRUE(task.isReady());
        EXPECT_EQ(monitor.inFlightInference(), 1);
        InferenceSlot slot = QCoro::waitFor(std::move(task));
        EXPECT_TRUE(slot.held());
        InferenceSlot moved = std::move(slot);
        EXPECT_FALSE(slot.held());
        EXPECT_EQ(monitor.inFlightInference(), 1);
    }
    EXPECT_EQ(monitor.inFlightInference(), 0);
    EXPECT_EQ(monitor.statusLine(), QStringLiteral("GPU queue idle"));
}

TEST_F(ResourceThrottleMonitorTest, StartSamplesEveryTwoSecondsOffTheMainThread)
{
    QSignalSpy changed(&monitor, &ResourceThrottleMonitor::isCPUThrottledChanged);
    ResourceSettings::agentCpuCapPercent.set(-1); // the default cap of 5 applies
    // A value no ps sum reaches marks "not sampled yet"; what the real sample reads depends on
    // what else runs on the machine (other test programs, local model servers), so only its
    // arrival is checked.
    constexpr double notSampled = 1e9;
    monitor.applyCpuSample(notSampled);
    monitor.start();
    clock.clock().advance(1999ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(monitor.lastSampledCPU(), notSampled);
    clock.clock().advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.lastSampledCPU() != notSampled; }, 10000));
    EXPECT_GE(monitor.lastSampledCPU(), 0);
    monitor.stop();
}

} // namespace
