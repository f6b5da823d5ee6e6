/*
 * Checks the hyper-node progress section in three steps: the model functions that turn fractions,
 * job counts and snapshots into values and text, then the widget fed by hand through setState,
 * then the widget following an AgentEngine. The helpers build bars, jobs and a mission, and the
 * tests read the result back through the view's accessors and the barId and jobId properties on
 * its rows. Several tests feed one view state after state, so they also check that rows of an
 * earlier state do not linger.
 */
#include "views/agent/HyperNodeProgressView.h"
#include "views/agent/HyperNodeProgressViewModel.h"

#include "services/engine/AgentEngine.h"
#include "services/resources/WorkerPlatformLimits.h"
#include "support/RunPartsSeed.h"
#include "support/TestHome.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/LinearProgressBar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {

namespace HyperModel = HyperNodeProgressViewModel;

// The braces fill CoordinatorBar by position: id, label, fraction, detail. Two swapped strings
// would still compile.
CoordinatorBar hyperBar(const char* id, const char* label, double fraction, const char* detail = "")
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), fraction, QString::fromUtf8(detail)};
}

// Ids are random on each call, so a test must keep the list it passed in and compare against that.
// Titles count from 1 but steps from 0: the fourth job is "Worker 4" at step 3. Status and
// isBackground keep their defaults.
QList<AgentJob> hyperJobs(int count)
{
    QList<AgentJob> jobs;
    for (int i = 0; i < count; ++i) {
        AgentJob job;
        job.id = QUuid::createUuid();
        job.title = QStringLiteral("Worker %1").arg(i + 1);
        job.step = i;
        job.maxSteps = 12;
        jobs.append(job);
    }
    return jobs;
}

HyperMission hyperMissionFixture()
{
    HyperMission mission;
    mission.prompt = QStringLiteral("Build the shop");
    return mission;
}

// A row without the property gives an empty string, so a comparison fails instead of crashing; a
// null row is not allowed.
QString hyperBarIdOf(QWidget* row)
{
    return row->property("barId").toString();
}

TEST(HyperNodeProgressModelTest, BarValuesNeverLookEmptyOnceStarted)
{
    // The 0.03 floor applies only above zero: 0.01 is lifted to 0.03, while 0.031 passes
    // unchanged. Zero, negative and NaN fractions give 0, and 1.5 comes back as it is, since
    // barValue sets no upper limit there.
    const std::pair<double, double> cases[] = {
        {0, 0}, {-1, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {0.01, 0.03}, {0.03, 0.03},
        {0.031, 0.031}, {0.5, 0.5}, {1.5, 1.5},
    };
    for (const auto& [fraction, value] : cases) {
        SCOPED_TRACE(fraction);
        EXPECT_DOUBLE_EQ(HyperModel::barValue(fraction), value);
    }
}

TEST(HyperNodeProgressModelTest, ShowsOnlyWithHyperModeBarsOrMission)
{
    // The second argument says whether there is a mission. Each check turns on just one of the
    // three reasons, so each must be enough by itself.
    JobProgressSnapshot none;
    EXPECT_FALSE(HyperModel::isShown(none, false));
    EXPECT_TRUE(HyperModel::isShown(none, true));
    JobProgressSnapshot hyper;
    hyper.hyperModeActive = true;
    EXPECT_TRUE(HyperModel::isShown(hyper, false));
    JobProgressSnapshot bars;
    bars.coordinatorBars = {hyperBar("coord-1", "Node 1", 0.2)};
    EXPECT_TRUE(HyperModel::isShown(bars, false));
}

TEST(HyperNodeProgressModelTest, WorkingNowListsEightAndCountsTheRest)
{
    // The number in the line is the count minus the eight listed jobs: 9 gives 1 and 20 gives 12.
    // At exactly 8 nothing is left over and there is no line at all.
    const std::pair<int, std::optional<const char*>> cases[] = {
        {0, std::nullopt}, {8, std::nullopt}, {9, "+1 more workers queued…"}, {20, "+12 more workers queued…"},
    };
    for (const auto& [count, line] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(HyperModel::shownJobs(hyperJobs(count)).size(), std::min(count, 8));
        EXPECT_EQ(HyperModel::overflowLine(count), line ? std::optional<QString>(QString::fromUtf8(*line)) : std::nullopt);
    }
    // The last of four jobs has step 3, and the text prints that step without adding one.
    EXPECT_EQ(HyperModel::stepText(hyperJobs(4).last()), QStringLiteral("step 3/12"));
}

// The host is a plain member, so it goes away with the fixture after each test and takes the views
// made for it along.
class HyperNodeProgressViewTest : public ::testing::Test {
protected:
    HyperNodeProgressViewTest()
    {
        host.setLayout(new QVBoxLayout);
        host.resize(420, 600);
    }

    // The host must be shown, because isVisible() is true only when the ancestors are visible too.
    // The host owns the returned view; tests must not delete it.
    HyperNodeProgressView* make(bool embedded)
    {
        auto* view = new HyperNodeProgressView(embedded, &host);
        host.layout()->addWidget(view);
        host.show();
        return view;
    }

    QWidget host;
};

TEST_F(HyperNodeProgressViewTest, NothingWithoutHyperModeBarsOrMission)
{
    HyperNodeProgressView* view = make(false);
    // Three jobs are passed on purpose: jobs alone are no reason to show the view.
    view->setState(JobProgressSnapshot(), std::nullopt, hyperJobs(3));
    EXPECT_FALSE(view->hasContent());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->firstContentWidget(), nullptr);

    // A planned mission alone shows the header and capacity line, then the jobs.
    view->setState(JobProgressSnapshot(), hyperMissionFixture(), hyperJobs(3));
    EXPECT_TRUE(view->isVisible());
    ASSERT_NE(view->header(), nullptr);
    EXPECT_EQ(view->firstContentWidget(), view->header());
    EXPECT_EQ(view->capacityLabel()->text(), WorkerPlatformLimits::capacitySummary());
    EXPECT_EQ(view->armyRow(), nullptr);
    // Three is below the limit of eight, so each job gets its row.
    EXPECT_EQ(view->jobRows().size(), 3);

    // Back to nothing: it hides again and keeps no rows.
    view->setState(JobProgressSnapshot(), std::nullopt, {});
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->jobRows().isEmpty());
}

TEST_F(HyperNodeProgressViewTest, HyperModeAloneShowsHeaderCapacityAndDetail)
{
    HyperNodeProgressView* view = make(false);
    JobProgressSnapshot progress;
    progress.hyperModeActive = true;
    progress.maxWorkers = 32;
    progress.detail = QStringLiteral("Planning slices");
    view->setState(progress, std::nullopt, {});
    ASSERT_NE(view->headerArmyLabel(), nullptr);
    // Hyper mode is on but no worker is live, done or queued, so the label says arming, with 0 out
    // of the 32 of maxWorkers.
    EXPECT_EQ(view->headerArmyLabel()->text(), QStringLiteral("Arming · 0/32"));
    EXPECT_EQ(view->armyRow(), nullptr);
    EXPECT_TRUE(view->coordinatorRows().isEmpty());
    EXPECT_TRUE(view->jobRows().isEmpty());
    ASSERT_NE(view->detailLabel(), nullptr);
    EXPECT_EQ(view->detailLabel()->text(), QStringLiteral("Planning slices"));
    EXPECT_EQ(view->layout()->contentsMargins(), QMargins(16, 10, 16, 10));
}

TEST_F(HyperNodeProgressViewTest, OnlyTheFirstRootBarIsTheArmyRow)
{
    HyperNodeProgressView* view = make(true);
    JobProgressSnapshot progress;
    // The army row is found by the id "root", not by its place: here it is the second bar. The
    // later "root" is dropped, not listed as a coordinator, so four bars end as one army row and
    // two coordinator rows.
    progress.coordinatorBars = {hyperBar("coord-1", "Node 1 · 64 workers · 64 slices", 0.01, "0 done · 4 live · active"),
                                hyperBar("root", "Root · 128 agents", 0.4, "51 merged · 8 live"),
                                hyperBar("coord-2", "Node 2", 0),
                                hyperBar("root", "Root again", 0.9)};
    view->setState(progress, std::nullopt, {});

    // Embedded: no header, no padding; the capacity line comes first.
    EXPECT_EQ(view->header(), nullptr);
    EXPECT_EQ(view->firstContentWidget(), view->capacityLabel());
    EXPECT_EQ(view->layout()->contentsMargins(), QMargins());

    ASSERT_NE(view->armyRow(), nullptr);
    EXPECT_EQ(HyperNodeProgressView::labelOf(view->armyRow())->text(), QStringLiteral("Root · 128 agents"));
    LinearProgressBar* army = HyperNodeProgressView::barOf(view->armyRow());
    EXPECT_DOUBLE_EQ(army->value(), 0.4);
    // The tint tells the two kinds of row apart: accent for the army, system blue for
    // coordinators.
    EXPECT_EQ(army->tint(), StudioTheme::accent());
    EXPECT_EQ(HyperNodeProgressView::labelOf(view->armyRow())->font().weight(), QFont::DemiBold);

    ASSERT_EQ(view->coordinatorRows().size(), 2);
    EXPECT_EQ(hyperBarIdOf(view->coordinatorRows()[0]), QStringLiteral("coord-1"));
    EXPECT_EQ(hyperBarIdOf(view->coordinatorRows()[1]), QStringLiteral("coord-2"));
    LinearProgressBar* started = HyperNodeProgressView::barOf(view->coordinatorRows()[0]);
    // The fraction was 0.01; the row shows the floor value from barValue, while the untouched
    // second node below stays at 0.
    EXPECT_DOUBLE_EQ(started->value(), 0.03);
    EXPECT_EQ(started->tint(), StudioTheme::systemBlue());
    EXPECT_DOUBLE_EQ(HyperNodeProgressView::barOf(view->coordinatorRows()[1])->value(), 0);

    // No "root" bar: every bar is a coordinator row.
    progress.coordinatorBars = {hyperBar("coord-1", "Node 1", 0.5), hyperBar("coord-2", "Node 2", 0.2)};
    view->setState(progress, std::nullopt, {});
    // The army row of the state before must be gone, and its accessor null again.
    EXPECT_EQ(view->armyRow(), nullptr);
    EXPECT_EQ(view->coordinatorRows().size(), 2);
}

TEST_F(HyperNodeProgressViewTest, WorkingNowShowsEightRowsAndTheOverflowLine)
{
    HyperNodeProgressView* view = make(true);
    JobProgressSnapshot progress;
    progress.hyperModeActive = true;
    // The same view takes all three counts in turn, so rows that were appended instead of replaced
    // would show up as more than eight.
    for (const int count : {8, 9, 20}) {
        SCOPED_TRACE(count);
        const QList<AgentJob> jobs = hyperJobs(count);
        view->setState(progress, std::nullopt, jobs);
        ASSERT_EQ(view->jobRows().size(), 8);
        // The ids of both ends pin down which jobs are listed: the first eight in the given order,
        // up to index 7.
        EXPECT_EQ(view->jobRows().first()->property("jobId").toUuid(), jobs.first().id);
        EXPECT_EQ(view->jobRows().last()->property("jobId").toUuid(), jobs.at(7).id);
        EXPECT_EQ(view->overflowLabel() != nullptr, count > 8);
        if (view->overflowLabel()) {
            EXPECT_EQ(view->overflowLabel()->text(), *HyperModel::overflowLine(count));
        }
    }
}

TEST(HyperNodeProgressFollowTest, FollowsTheEngineWithItsRunningBackgroundJobs)
{
    // The order of declaration matters: locals are destroyed in reverse, so the host and its view
    // go before the engine they follow, and the engine goes before home.
    TestHome home;
    AgentEngine engine;
    QWidget host;
    host.setLayout(new QVBoxLayout);
    auto* view = new HyperNodeProgressView(true, &host);
    host.layout()->addWidget(view);
    host.show();
    view->follow(engine.live(), engine.missions());
    EXPECT_FALSE(view->hasContent());

    QList<AgentJob> jobs = hyperJobs(4);
    // Only jobs 0 and 3 are both background and running. The other two miss one condition each, so
    // two rows are expected at the end.
    jobs[0].isBackground = true;
    jobs[0].status = JobStatus::running;
    jobs[1].isBackground = true; // queued
    jobs[2].status = JobStatus::running; // the foreground's, not a worker
    jobs[3].isBackground = true;
    jobs[3].status = JobStatus::running;
    RunPartsSeed(engine.runs()).background().setJobs(jobs);
    // Running workers have arrived, but without hyper mode, bars or a mission the view still has
    // nothing to show.
    EXPECT_FALSE(view->hasContent());

    JobProgressSnapshot progress;
    progress.hyperModeActive = true;
    // The jobs are not set again: the view must combine the ones seeded earlier with the new
    // progress. No events are processed in between, so the change has to reach the view within
    // this call.
    engine.progress().setJobProgress(progress);
    ASSERT_TRUE(view->hasContent());
    ASSERT_EQ(view->jobRows().size(), 2);
    EXPECT_EQ(view->jobRows()[0]->property("jobId").toUuid(), jobs[0].id);
    EXPECT_EQ(view->jobRows()[1]->property("jobId").toUuid(), jobs[3].id);
}

} // namespace
