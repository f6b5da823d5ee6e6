/*
 * Checks how a progress report turns into the bar's snapshot, the status line, the live feed and
 * the model name shown. Reports arrive either by a direct call, which takes effect at once, or as
 * a posted notification, which takes effect when the event loop runs. The tests read the outcome
 * from the engine's live state.
 */
#include "engine/EngineFixture.h"

#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/jobs/JobProgress.h"
#include "services/routing/ModelRegistry.h"

#include <QCoreApplication>
#include <limits>

namespace {

using ProgressReporterTest = EngineFixture;

// One report and what it should leave behind: the first fields go into the call, the ones from the
// stored fraction on are expected afterwards.
struct ProgressCase {
    const char* name;
    double fraction;
    const char* phase;
    const char* detail;
    bool running;
    double storedFraction;
    const char* status; // nullptr: unchanged
    std::optional<LiveActivityFeedKind> feedKind;
    // Kept apart from the stored fraction because the two can differ: an incomplete report of 1.7
    // fills the bar to 1.0 but enters the feed as 1.7.
    std::optional<double> feedProgress;
};

TEST_F(ProgressReporterTest, ApplyProgressSetsBarStatusAndFeedByFraction)
{
    // The status line of an engine that has not been told anything yet, expected wherever a report
    // leaves the status alone.
    const QString ready = QStringLiteral("Agent ready — press ↩ to send");
    // NaN fails both the test for above zero and the one for below one, so it does not count as
    // midway and refreshes no live status.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fraction selects the outcome. Between zero and one the status gets a percentage, and the
    // feed an entry only while running. At one or above the phase decides: exactly Failed or
    // Incomplete gives a warning, other phases here a tick, and the match is case-sensitive. At
    // zero or below the status stays. The value 0.125 is exact in binary, so 12.5 percent is a
    // true half and must become 13, where rounding to even would give 12.
    const ProgressCase cases[] = {
        {"midway while running", 0.42, "Building", "", true, 0.42, "42% — Building",
         LiveActivityFeedKind::status, 0.42},
        {"midway while idle", 0.42, "Building", "", false, 0.42, "42% — Building", std::nullopt, std::nullopt},
        {"half rounds away from zero", 0.125, "Reading", "x", false, 0.125, "13% — Reading · x",
         std::nullopt, std::nullopt},
        {"complete", 1.0, "Complete", "3 files", false, 1.0, "✓ 100% — Complete · 3 files",
         LiveActivityFeedKind::success, 1.0},
        {"failed", 1.0, "Failed", "3 files", false, 1.0, "⚠ Failed · 3 files", LiveActivityFeedKind::failure, 1.0},
        {"incomplete keeps the raw fraction", 1.7, "Incomplete", "", false, 1.0, "⚠ Incomplete",
         LiveActivityFeedKind::failure, 1.7},
        {"lower-case failed is a success", 1.0, "failed", "", false, 1.0, "✓ 100% — failed",
         LiveActivityFeedKind::success, 1.0},
        {"above one clamps", 1.7, "Done", "", false, 1.0, "✓ 100% — Done", LiveActivityFeedKind::success, 1.0},
        {"negative clamps and keeps status", -0.2, "Start", "", true, 0.0, nullptr, std::nullopt, std::nullopt},
        {"not a number is zero", nan, "Start", "", true, 0.0, nullptr, std::nullopt, std::nullopt},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so that the feed holds only what this report added and the
        // status starts from the ready text.
        AgentEngine fresh;
        fresh.runStatusLine().setRunning(c.running);
        fresh.progress().apply(c.fraction, QString::fromUtf8(c.phase), QString::fromUtf8(c.detail), QString());
        EXPECT_EQ(fresh.live().jobProgress().fraction, c.storedFraction);
        EXPECT_EQ(fresh.live().jobProgress().phase, QString::fromUtf8(c.phase));
        EXPECT_EQ(fresh.live().statusLine(), c.status ? QString::fromUtf8(c.status) : ready);
        if (c.feedKind) {
            // Stops here if the feed is empty, since reading the first entry of an empty list is
            // not allowed.
            ASSERT_EQ(fresh.live().liveActivityFeed().size(), 1);
            EXPECT_EQ(fresh.live().liveActivityFeed().first().kind, *c.feedKind);
            EXPECT_EQ(fresh.live().liveActivityFeed().first().progress, c.feedProgress);
        } else {
            EXPECT_TRUE(fresh.live().liveActivityFeed().isEmpty());
        }
        // Only a running midway report refreshes the live status.
        EXPECT_EQ(fresh.live().compactLiveStatus().isEmpty(), !(c.running && c.fraction > 0 && c.fraction < 1));
    }
}

TEST_F(ProgressReporterTest, ApplyProgressMovesTheBarBackAndKeepsWorkerFields)
{
    // The snapshot also carries worker counts that a plain progress report knows nothing about.
    // They are set first, so a report that built a new snapshot instead of updating the old one
    // would lose them.
    JobProgressSnapshot workers = engine.live().jobProgress();
    workers.activeWorkers = 3;
    workers.coordinatorCount = 2;
    engine.progress().setJobProgress(workers);
    engine.progress().apply(0.6, QStringLiteral("Step"), QString());
    // A lower fraction than the last is taken as it is: the bar goes from 0.6 back to 0.3 and the
    // status follows.
    engine.progress().apply(0.3, QStringLiteral("Step"), QString());
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.3);
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("30% — Step"));
    EXPECT_EQ(engine.live().jobProgress().activeWorkers, 3);
    EXPECT_EQ(engine.live().jobProgress().coordinatorCount, 2);
}

TEST_F(ProgressReporterTest, ModelNameComesFromArgumentRegistryOrSnapshot)
{
    // A name given with the report goes to both places, the bar's snapshot and the live model.
    engine.progress().apply(0.1, QStringLiteral("Step"), QString(), QStringLiteral("qwen"));
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("qwen"));
    EXPECT_EQ(engine.live().liveActiveModelName(), QStringLiteral("qwen"));

    // Without a registry the name already shown stays.
    engine.progress().apply(0.2, QStringLiteral("Step"), QString());
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("qwen"));

    // An empty name given replaces the bar's name but not the live model.
    engine.progress().apply(0.3, QStringLiteral("Step"), QString(), QString());
    EXPECT_EQ(engine.live().jobProgress().modelName, QString());
    EXPECT_EQ(engine.live().liveActiveModelName(), QStringLiteral("qwen"));

    // Binding starts a connection check: keep it on this machine.
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::lanHost), QStringLiteral("127.0.0.1"));
    // Nothing is expected to listen on this port, so a request there ends quickly instead of
    // leaving the machine.
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase),
                                       QStringLiteral("http://127.0.0.1:9"));
    // Comes after the settings it reads and before the registry is made and bound, because binding
    // already uses the endpoints.
    AIClient::installPresetEndpoints();
    ModelRegistry registry;
    engine.bindRegistry(&registry);
    // No name is given, but now there is a registry, so its active profile supplies one in place
    // of the empty name left above.
    engine.progress().apply(0.4, QStringLiteral("Step"), QString());
    EXPECT_EQ(engine.live().jobProgress().modelName, registry.activeProfile().name);
}

TEST_F(ProgressReporterTest, ProgressNotificationIsAppliedLaterOnTheMainThread)
{
    QVariantMap info{{QStringLiteral("fraction"), 0.5},
                     {QStringLiteral("phase"), QStringLiteral("Generating image")},
                     {QStringLiteral("detail"), QStringLiteral("a cat")},
                     {QStringLiteral("model"), QStringLiteral("flux")}};
    NotificationHub::shared().post(JobProgress::updatedNotification(), info);
    // Posting must not change the state inside the poster's call; the event loop has to run first.
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.0) << "applied only after the poster returned";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.5);
    EXPECT_EQ(engine.live().jobProgress().detail, QStringLiteral("a cat"));
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("flux"));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("50% — Generating image · a cat"));

    // Mistyped values count as zero and empty; other notifications are not read.
    NotificationHub::shared().post(JobProgress::updatedNotification(),
                                   {{QStringLiteral("fraction"), QStringLiteral("0.9")},
                                    {QStringLiteral("phase"), 7}});
    // Carries the valid values from above and is posted last, so if it were read the fraction
    // would end at 0.5 instead of zero.
    NotificationHub::shared().post(QStringLiteral("duzive.other"), info);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A QVariant would turn the text 0.9 into a number and the number 7 into text if asked to
    // convert. Zero and an empty phase show that the stored type is checked instead.
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.0);
    EXPECT_EQ(engine.live().jobProgress().phase, QString());
    // The notification named no model, so the name already shown stays.
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("flux"));
}

// The notification is posted while the engine lives, but its delivery is still queued when the
// engine is deleted. Running the loop afterwards gives that delivery its chance, and reaching the
// end is the whole check.
TEST_F(ProgressReporterTest, ProgressNotificationAfterTheEngineIsGoneIsIgnored)
{
    auto* doomed = new AgentEngine;
    NotificationHub::shared().post(JobProgress::updatedNotification(), {{QStringLiteral("fraction"), 0.5}});
    delete doomed;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace
