#include "MeminfoFixture.h"

#include "platform/WorkPool.h"
#include "services/ai/AIEndpoints.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/resources/MemoryStabilityService.h"
#include "services/resources/RemoteShell.h"
#include "services/resources/ResourceSettings.h"
#include "services/resources/ResourceStabilityMonitor.h"

#include "services/resources/StabilityLogStore.h"
#include "support/FakeSelfLearnSink.h"
#include "support/FakeSshLogin.h"
#include "support/ScopedService.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Pressure = ResourceStabilityMonitor::Pressure;

const QString kHeavy = QStringLiteral("Deploy the full app with an army of workers");

class ResourceStabilityMonitorTest : public TestHomeFixture {
protected:
    void atRatio(double ratio) { monitor.setMeminfoPath(writeMeminfo(testHome, ratio)); }

    // The log is written on the pool; waits until it holds `count` entries.
    static QList<StabilityLogStore::Entry> logWith(qsizetype count)
    {
        QList<StabilityLogStore::Entry> entries;
        (void)QTest::qWaitFor(
            [&] {
                entries = StabilityLogStore::load();
                return entries.size() >= count;
            },
            5000);
        return entries;
    }

    TestClock::Scope clock;
    ResourceStabilityMonitor monitor;
};

TEST_F(ResourceStabilityMonitorTest, ClassifiesTheMeasuredShareAtTheThresholds)
{
    struct Case {
        double ratio;
        Pressure pressure;
        double workerScale;
        bool preferRemote;
        const char* calmStatus;
    };
    const Case cases[] = {
        {0.81, Pressure::Normal, 1.0, false, ""},
        {0.8199, Pressure::Normal, 1.0, false, ""},
        {0.82, Pressure::Warning, 0.65, true, "Memory 82% — easing workers"},
        {0.92, Pressure::Critical, 0.35, true, "Memory 92% — throttling local workers; heavy steps may run on server"},
    };
    for (const Case& c : cases) {
        atRatio(c.ratio);
        monitor.refresh();
        const auto& latest = monitor.latest();
        EXPECT_NEAR(latest.memoryUsedRatio, c.ratio, 1e-9);
        EXPECT_EQ(latest.pressure, c.pressure) << c.ratio;
        EXPECT_EQ(latest.workerScale, c.workerScale) << c.ratio;
        EXPECT_EQ(latest.preferRemote, c.preferRemote) << c.ratio;
        EXPECT_EQ(latest.calmStatus, QString::fromUtf8(c.calmStatus)) << c.ratio;
    }
    // Only the critical refresh left a log entry.
    const auto entries = logWith(1);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].kind, QStringLiteral("memory_critical"));
    EXPECT_EQ(entries[0].detail, QStringLiteral("Local RAM high; throttled workers"));
    EXPECT_EQ(entries[0].memoryPressure, QStringLiteral("critical"));
}

TEST_F(ResourceStabilityMonitorTest, AnUnreadableMeasurementIsNormalAndStartRefreshesEveryFiveSeconds)
{
    monitor.setMeminfoPath(testHome.path(QStringLiteral("no-such-meminfo")));
    QSignalSpy published(&monitor, &ResourceStabilityMonitor::latestChanged);
    monitor.start();
    monitor.start(); // already running: no second timer
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(monitor.latest().memoryUsedRatio, 0);
    EXPECT_EQ(monitor.latest().pressure, Pressure::Normal);

    atRatio(0.85);
    clock.clock().advance(4999ms);
    EXPECT_EQ(published.count(), 1);
    clock.clock().advance(1ms);
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(monitor.latest().pressure, Pressure::Warning);

    monitor.stop();
    clock.clock().advance(20s);
    EXPECT_EQ(published.count(), 2);
}

TEST_F(ResourceStabilityMonitorTest, NormalPressureFollowsTheLogsAdvice)
{
    atRatio(0.5);
    ResourceSettings::preferRemoteOffload.set(true);
    monitor.refresh();
    EXPECT_TRUE(monitor.latest().preferRemote);
    EXPECT_EQ(monitor.latest().workerScale, 1.0);
}

TEST_F(ResourceStabilityMonitorTest, HeavyTaskGateEasesWorkersAndHintsAtTheRemoteHost)
{
    atRatio(0.92);
    auto gate = monitor.gateBeforeHeavyTask(kHeavy, 7);
    EXPECT_TRUE(gate.allowed);
    EXPECT_EQ(gate.adjustedWorkers, 2); // 0.35 x 7 = 2.45
    EXPECT_EQ(gate.note, QStringLiteral("Easing load — 2 workers (memory 92%) · Heavy work may run on ")
                             + AIClient::lanHostAddress() + QStringLiteral(" when local RAM is tight"));
    // Two critical refreshes (the gate's and the offload question's), then the two hints.
    const auto entries = logWith(4);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[3].kind, QStringLiteral("memory_critical"));
    EXPECT_EQ(entries[0].kind, QStringLiteral("offload_hint"));
    EXPECT_EQ(entries[1].kind, QStringLiteral("overload_pattern"));
    EXPECT_EQ(entries[0].detail, kHeavy);
    EXPECT_EQ(entries[0].memoryPressure, QStringLiteral("critical"));

    // Not heavy: unchanged, no note, even under critical pressure.
    gate = monitor.gateBeforeHeavyTask(QStringLiteral("what time is it"), 7);
    EXPECT_EQ(gate.adjustedWorkers, 7);
    EXPECT_EQ(gate.note, std::nullopt);

    // Warning: the floor of two also raises a request below two; the critical entries
    // just logged now steer this heavy request to the remote host as well.
    atRatio(0.85);
    gate = monitor.gateBeforeHeavyTask(kHeavy, 1);
    EXPECT_EQ(gate.adjustedWorkers, 2);
    EXPECT_EQ(gate.note, QStringLiteral("Memory elevated — using 2 workers · Heavy work may run on ")
                             + AIClient::lanHostAddress() + QStringLiteral(" when local RAM is tight"));
}

TEST_F(ResourceStabilityMonitorTest, RemoteMeasurementsDecideOffloadAndTheBestHost)
{
    const QString lan = ResourceStabilityMonitor::lanHost();
    const QString cloud = QStringLiteral("cloud-builder");
    ResourceSettings::cloudServerHost.set(cloud);
    const QDateTime now = clock.clock().now();

    // No measurement at all.
    EXPECT_EQ(monitor.bestRemoteHost(), lan);
    ResourceSettings::preferRemoteOffload.set(true);
    EXPECT_EQ(monitor.bestRemoteHost(), cloud); // consent, and nothing known of the LAN host

    monitor.storeRemoteMeasurement(lan, 0.70, now.addSecs(-100));
    EXPECT_EQ(monitor.bestRemoteHost(), lan);
    monitor.storeRemoteMeasurement(lan, 0.70, now.addSecs(-130));
    EXPECT_EQ(monitor.bestRemoteHost(), lan); // stale, but present: rule 3 does not apply
    monitor.storeRemoteMeasurement(cloud, 0.74, now.addSecs(-10));
    EXPECT_EQ(monitor.bestRemoteHost(), cloud);
    monitor.storeRemoteMeasurement(lan, 0.77, now);
    EXPECT_EQ(monitor.bestRemoteHost(), lan);

    // A roomy remote host moves heavy work only while local memory is above 0.82.
    ResourceSettings::preferRemoteOffload.set(false);
    atRatio(0.81);
    EXPECT_FALSE(monitor.shouldOffloadToServer(kHeavy));
    atRatio(0.85);
    EXPECT_TRUE(monitor.shouldOffloadToServer(kHeavy));
    EXPECT_FALSE(monitor.shouldOffloadToServer(QStringLiteral("hello")));
    // The warning readings above are logged on the pool, and two of them in the log would
    // move the heavy request on their own. This check is about the remote hosts' room: the
    // log is emptied once those writes are done.
    ASSERT_TRUE(WorkPool::pool()->waitForDone(30000));
    QFile::remove(StabilityLogStore::filePath());
    monitor.storeRemoteMeasurement(cloud, 0.9, now);
    monitor.storeRemoteMeasurement(lan, 0.9, now);
    EXPECT_FALSE(monitor.shouldOffloadToServer(kHeavy));
    atRatio(0.95);
    EXPECT_TRUE(monitor.shouldOffloadToServer(kHeavy));
}

TEST_F(ResourceStabilityMonitorTest, ProbeOutputIsReadFromItsFirstEightCharacters)
{
    const struct {
        const char* output;
        std::optional<double> ratio;
    } cases[] = {
        {"0.412\n", 0.412},       {"  1.000", 1.0},
        {"0", 0.0},               {"1.5", std::nullopt},
        {"-0.1", std::nullopt},   {"Warning: Permanently added '[127.0.0.1]'\n0.400", std::nullopt},
        {"", std::nullopt},       {"0.25 extra words", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResourceStabilityMonitor::parseProbeOutput(QString::fromUtf8(c.output)), c.ratio) << c.output;
}

TEST_F(ResourceStabilityMonitorTest, UnconfiguredHostsAreNeverProbed)
{
    int runs = 0;
    const ScopedService<SshLogin> ssh(std::make_shared<FakeSshLogin>([&](auto&&...) {
        ++runs;
        return QStringLiteral("0.1");
    }));
    atRatio(0.95);
    monitor.refresh();
    EXPECT_FALSE(monitor.isProbing());
    EXPECT_EQ(runs, 0);
}

TEST(MemoryStabilityServiceTest, ReliefPlanPerPressure)
{
    EXPECT_EQ(MemoryStabilityService::planForLocalPressure(0.99, Pressure::Normal), std::nullopt);
    const auto warning = MemoryStabilityService::planForLocalPressure(0.839, Pressure::Warning);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->calmStatus, QStringLiteral("Memory 83% — easing workers"));
    EXPECT_FALSE(warning->needsConfirmation);
    EXPECT_EQ(warning->linuxSwapScript, std::nullopt);

    const auto critical = MemoryStabilityService::planForLocalPressure(0.934, Pressure::Critical);
    ASSERT_TRUE(critical);
    EXPECT_TRUE(critical->needsConfirmation);
    EXPECT_TRUE(critical->confirmationPrompt->startsWith(QStringLiteral("Memory is high (93%). I can:\n• Keep throttling")));
    EXPECT_TRUE(critical->confirmationPrompt->endsWith(QStringLiteral("(safe fallocate + swapon).")));
    EXPECT_EQ(critical->linuxSwapScript, MemoryStabilityService::linuxSwapScript());
    EXPECT_EQ(MemoryStabilityService::linuxSwapScript().toUtf8().size(), 407);
    EXPECT_EQ(MemoryStabilityService::linuxSwapScript().count(QLatin1Char('\n')), 6);
    EXPECT_TRUE(critical->windowsPagefileHint->startsWith(QStringLiteral("Windows: Settings → System")));
}

class SwapStepTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        writeTestFile(SSHHostRegistry::profilePath(),
                      R"({"builder": {"user": "ops", "auth": "key", "identity_file": "/keys/builder",
                          "resolve_host": "127.0.0.9"}})");
    }
    void TearDown() override
    {
        // The learning call of the last step is still queued and holds this fixture.
        QCoreApplication::sendPostedEvents();
    }

    // The outcomes recorded as learnt, after checking each is the swap step's record.
    QList<bool> learned() const
    {
        QList<bool> outcomes;
        for (const FakeSelfLearnSink::Record& record : learnt->records) {
            EXPECT_EQ(record.prompt, QStringLiteral("yes swap"));
            EXPECT_EQ(record.intentKind, QStringLiteral("action"));
            EXPECT_EQ(record.tone, std::nullopt);
            outcomes.append(record.success);
        }
        return outcomes;
    }

    QString reply;
    QList<QStringList> calls;
    std::shared_ptr<FakeSelfLearnSink> learnt = std::make_shared<FakeSelfLearnSink>();
    ScopedService<SelfLearnSink> registeredLearnt{learnt};
    ScopedService<SshLogin> ssh{std::make_shared<FakeSshLogin>(
        [this](const QString& host, const QString& user, const QString& command, const QString& identityFile,
               const QString& password, const CancelToken*) {
            calls.append({host, user, identityFile, password});
            EXPECT_EQ(command, MemoryStabilityService::linuxSwapScript());
            return reply;
        })};
};

TEST_F(SwapStepTest, ReportsSuccessOnlyWhenSwapIsOn)
{
    const struct {
        QString output;
        bool success;
        QString expected;
    } cases[] = {
        {QStringLiteral("swap on\n               total\nMem:  3.8Gi"), true,
         QStringLiteral("✅ Linux swap step finished:\nswap on\n               total\nMem:  3.8Gi")},
        {QStringLiteral("swap already active"), true, QStringLiteral("✅ Linux swap step finished:\nswap already active")},
        {QStringLiteral("swapon failed — need sudo\nMem:  3.8Gi"), false,
         QStringLiteral("❌ Linux swap step failed:\nswapon failed — need sudo\nMem:  3.8Gi")},
        {QStringLiteral("mkswap: error\nswap on\n\n[exit 1]"), false,
         QStringLiteral("❌ Linux swap step failed:\nmkswap: error\nswap on\n\n[exit 1]")},
        {QStringLiteral("Error: invalid SSH host \"x y\""), false,
         QStringLiteral("❌ Linux swap step failed:\nError: invalid SSH host \"x y\"")},
        {QStringLiteral("❌ refused"), false, QStringLiteral("❌ refused")},
    };
    for (const auto& c : cases) {
        reply = c.output;
        learnt->records.clear();
        const tl::expected<QString, QString> answer = MemoryStabilityService::applyLinuxSwapIfConfirmed(
            QStringLiteral("builder"), QString(), std::nullopt, std::nullopt);
        EXPECT_EQ(answer.has_value(), c.success) << c.output.toStdString();
        EXPECT_EQ(answer ? *answer : answer.error(), c.expected);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !learnt->records.isEmpty(); }, 5000));
        EXPECT_EQ(learned().first(), c.success) << c.output.toStdString();
        const auto entries = StabilityLogStore::load();
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(entries.first().kind, QStringLiteral("linux_swap_applied"));
        EXPECT_EQ(entries.first().detail, c.output.left(200));
        EXPECT_EQ(entries.first().memoryPressure, QStringLiteral("critical"));
    }
    // The profile's target, user and key unless the caller gives its own.
    EXPECT_EQ(calls.first(), (QStringList{QStringLiteral("127.0.0.9"), QStringLiteral("ops"), QStringLiteral("/keys/builder"),
                                          QString()}));
    MemoryStabilityService::applyLinuxSwapIfConfirmed(QStringLiteral("builder"), QStringLiteral("root"),
                                                      QStringLiteral("/keys/other"), QStringLiteral("pw"));
    EXPECT_EQ(calls.last(), (QStringList{QStringLiteral("127.0.0.9"), QStringLiteral("root"), QStringLiteral("/keys/other"),
                                         QStringLiteral("pw")}));
}

} // namespace
