/*
 * Checks the progress strip of a job: first the model functions that choose the percent badge, the
 * indicator, the phase text and the worker label from a snapshot, then the widget that draws those
 * choices. The widget gets its state through setState or by following an engine. Its worker chip
 * toggles a popup with a WorkerCountPicker; a pick goes out through the callback and closes the
 * popup, and the stored preference is left alone. The last test renders the view and measures
 * pixels.
 */
#include "views/agent/JobProgressBarView.h"
#include "views/agent/JobProgressBarViewModel.h"

#include "platform/UserDefaults.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/resources/WorkerPlatformLimits.h"
#include "support/TestHome.h"
#include "theme/StudioTheme.h"
#include "views/agent/WorkerCountPicker.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/LinearProgressBar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

namespace JobBarModel = JobProgressBarViewModel;

// Fractions that are not finite need cases of their own, since plain comparisons mislead: infinity
// passes a test for "at least 1" and would look finished, and NaN fails every ordering test.
constexpr double kJobBarInf = std::numeric_limits<double>::infinity();
constexpr double kJobBarNaN = std::numeric_limits<double>::quiet_NaN();

// The default phase is not empty because an empty one changes the outcome: it rules out the check
// mark and the finished badge.
JobProgressSnapshot jobBarSnapshot(double fraction, const char* phase = "Building")
{
    JobProgressSnapshot progress;
    progress.fraction = fraction;
    progress.phase = QString::fromUtf8(phase);
    return progress;
}

TEST(JobProgressBarModelTest, PercentBadgeAcrossFractions)
{
    struct Case {
        double fraction;
        const char* phase;
        // Compared with the badge's own presence first, so the text is read only when both exist.
        std::optional<const char*> text; // absent: no badge
        bool finished;
    };
    // The percent is the fraction times 100, rounded. Finished depends on the fraction itself and
    // not on the rounded text, so the largest double below 1 reads "100%" without the check. A
    // finished job is held at 100 even for 1.2, while the same fraction without a phase reads
    // "120%". The upper limit is the signed 64-bit range, about 9.22e18: 9.2e16 gives 9.2e18 and
    // just fits.
    const Case cases[] = {
        {0.5, "Building", "50%", false},
        {0.125, "Building", "13%", false}, // 12.5 rounds away from zero
        {0.004, "Building", "0%", false},
        {0.995, "Building", "100%", false}, // below 1: not done
        {std::nextafter(1.0, 0.0), "Building", "100%", false},
        {1.0, "Building", "100% ✓", true},
        {1.2, "Building", "100% ✓", true},
        {1.0, "Failed", std::nullopt, false}, // a failure is no green 100 %
        {1.0, "", "100%", false}, // done needs a phase
        {1.2, "", "120%", false},
        {0, "Building", std::nullopt, false},
        {-0.3, "Building", std::nullopt, false},
        {kJobBarNaN, "Building", std::nullopt, false},
        {kJobBarInf, "Building", std::nullopt, false},
        {-kJobBarInf, "Building", std::nullopt, false},
        {1e300, "", std::nullopt, false},
        {1e17, "", std::nullopt, false}, // 1e19 percent does not fit 64 bits
        {9.2e16, "", "9200000000000000000%", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction << " phase '" << c.phase << "'");
        const std::optional<JobBarModel::PercentBadge> badge = JobBarModel::percentBadge(jobBarSnapshot(c.fraction, c.phase));
        ASSERT_EQ(badge.has_value(), c.text.has_value());
        if (badge) {
            EXPECT_EQ(badge->text, QString::fromUtf8(*c.text));
            EXPECT_EQ(badge->finished, c.finished);
        }
    }
}

TEST(JobProgressBarModelTest, PercentOfRoundsHalvesAwayFromZeroAndRefusesWhatDoesNotFit)
{
    // percentOf formats negative values too: -12.5 becomes -13. Hiding the badge for zero and
    // below is the work of percentBadge.
    EXPECT_EQ(JobProgressSnapshot::percentOf(-0.125), QStringLiteral("-13%"));
    EXPECT_EQ(JobProgressSnapshot::percentOf(0.125), QStringLiteral("13%"));
    EXPECT_EQ(JobProgressSnapshot::percentOf(-1e17), std::nullopt);
    EXPECT_EQ(JobProgressSnapshot::percentOf(kJobBarNaN), std::nullopt);
    // The engine's status line keeps its "0%" for such a fraction.
    EXPECT_EQ(jobBarSnapshot(kJobBarNaN).percentText(), QStringLiteral("0%"));
    // 1e300 is finite but too large for percentOf, and percentText falls back to "0%" for it just
    // as it does for NaN.
    EXPECT_EQ(jobBarSnapshot(1e300).percentText(), QStringLiteral("0%"));
}

TEST(JobProgressBarModelTest, IndicatorNeedsAPhaseForTheCheckAndShowsASliverWhileRunning)
{
    using JobBarKind = JobBarModel::IndicatorKind;
    struct Case {
        double fraction;
        const char* phase;
        bool running;
        JobBarKind kind;
        double value;
    };
    // The check mark wins at 1 or more with a phase that is no failure, running or not. A failed
    // or incomplete job at 1 shows nothing, even while running. Otherwise a bar appears while the
    // job runs, or when it has both a phase and a finite fraction above 0. Its value is kept
    // between 0.02 and 1, so 0.004 is drawn as 0.02. Infinity never earns the check mark: it fills
    // the bar while running and shows nothing after.
    const Case cases[] = {
        {1.0, "Done", false, JobBarKind::checkmark, 1.0},
        {1.0, "Done", true, JobBarKind::checkmark, 1.0},
        // A job that failed is finished without a success check.
        {1.0, "Failed", false, JobBarKind::none, 0},
        {1.0, "Incomplete", true, JobBarKind::none, 0},
        {1.0, "", true, JobBarKind::bar, 1.0},
        {1.0, "", false, JobBarKind::none, 0},
        {0, "Building", true, JobBarKind::bar, 0.02},
        {0, "Building", false, JobBarKind::none, 0},
        {0.3, "", false, JobBarKind::none, 0},
        {0.3, "Building", false, JobBarKind::bar, 0.3},
        {0.004, "Building", false, JobBarKind::bar, 0.02},
        {0.02, "Building", false, JobBarKind::bar, 0.02},
        {0.021, "Building", false, JobBarKind::bar, 0.021},
        {-0.5, "Building", true, JobBarKind::bar, 0.02},
        {-0.5, "Building", false, JobBarKind::none, 0},
        {kJobBarNaN, "Building", true, JobBarKind::bar, 0.02},
        {kJobBarNaN, "Building", false, JobBarKind::none, 0},
        {kJobBarInf, "Building", true, JobBarKind::bar, 1.0},
        {kJobBarInf, "Building", false, JobBarKind::none, 0},
        {-kJobBarInf, "", true, JobBarKind::bar, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction << " phase '" << c.phase << "' running " << c.running);
        const JobBarModel::Indicator indicator = JobBarModel::progressIndicator(jobBarSnapshot(c.fraction, c.phase), c.running);
        EXPECT_EQ(indicator.kind, c.kind);
        // The value matters for a bar only; the numbers listed for the other kinds are not
        // compared.
        if (c.kind == JobBarKind::bar) {
            EXPECT_DOUBLE_EQ(indicator.value, c.value);
        }
    }
}

TEST(JobProgressBarModelTest, PhaseChipAndOpeningCount)
{
    EXPECT_EQ(JobBarModel::phaseLabel(jobBarSnapshot(0.2, "")), QStringLiteral("Working…"));
    EXPECT_EQ(JobBarModel::phaseLabel(jobBarSnapshot(0.2, "Linking")), QStringLiteral("Linking"));

    JobProgressSnapshot progress;
    progress.hyperModeActive = true;
    progress.maxWorkers = 24;
    EXPECT_EQ(JobBarModel::workerArmyLabel(progress), QStringLiteral("Arming · 0/24"));
    // As soon as workers are live, the label switches from arming to the counts, although hyper
    // mode stays on.
    progress.activeWorkers = 3;
    progress.completedWorkers = 2;
    progress.queuedWorkers = 5;
    // The "2 AI" part does not come from completedWorkers, which happens to be 2 as well: the idle
    // snapshot below shows it with nothing completed. The completed workers are the 2 in "2/24".
    EXPECT_EQ(JobBarModel::workerArmyLabel(progress), QStringLiteral("3 live · 2 AI · 2/24 workers · 5 queued"));
    // Done slices count over done workers when the army reports them.
    progress.logicalSlicesDone = 40;
    // The done count is not cut at the maximum, so 40 out of 24 is a valid text.
    EXPECT_EQ(JobBarModel::workerArmyLabel(progress), QStringLiteral("3 live · 2 AI · 40/24 workers · 5 queued"));
    // Not arming outside hyper mode, even with nothing done.
    JobProgressSnapshot idle;
    idle.maxWorkers = 7;
    // With nothing queued the last part is left out instead of reading "0 queued".
    EXPECT_EQ(JobBarModel::workerArmyLabel(idle), QStringLiteral("0 live · 2 AI · 0/7 workers"));

    // The larger of the two numbers wins, whichever argument it is.
    EXPECT_EQ(JobBarModel::pickerOpeningCount(7, 32), 32);
    EXPECT_EQ(JobBarModel::pickerOpeningCount(40, 32), 40);
    EXPECT_EQ(JobBarModel::pickerOpeningCount(128, 1), 128);
}

class JobProgressBarViewTest : public TestHomeFixture {
protected:
    // A member is built after the base class and destroyed before it, so TestHomeFixture's
    // constructor has run by the time the defaults are read. Each test gets a fresh object.
    StudioPreferences prefs{UserDefaults::standard()};
};

QColor jobBarLabelColor(QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

TEST_F(JobProgressBarViewTest, DrawsTheSnapshotParts)
{
    // The view has to be shown, or every isVisible() check on its parts would be false.
    JobProgressBarView view(prefs, true);
    view.resize(560, 60);
    view.show();

    JobProgressSnapshot done = jobBarSnapshot(1.0, "Shipped");
    done.modelName = QStringLiteral("qwen3:8b");
    done.detail = QStringLiteral("All checks passed");
    view.setState(done, false);
    // The check mark takes the place of the bar; the two are not shown together.
    EXPECT_TRUE(view.checkmark()->isVisible());
    EXPECT_FALSE(view.progressBar()->isVisible());
    EXPECT_EQ(view.percentBadge()->text(), QStringLiteral("100% ✓"));
    EXPECT_EQ(jobBarLabelColor(view.percentBadge()), StudioTheme::systemGreen());
    EXPECT_EQ(view.phaseLabel()->text(), QStringLiteral("Shipped"));
    EXPECT_TRUE(view.modelLabel()->isVisible());
    EXPECT_EQ(view.detailLabel()->text(), QStringLiteral("All checks passed"));

    // The same fraction without a phase: a full bar while running, the accent badge.
    view.setState(jobBarSnapshot(1.0, ""), true);
    EXPECT_FALSE(view.checkmark()->isVisible());
    ASSERT_TRUE(view.progressBar()->isVisible());
    EXPECT_DOUBLE_EQ(view.progressBar()->value(), 1.0);
    EXPECT_EQ(view.percentBadge()->text(), QStringLiteral("100%"));
    EXPECT_EQ(jobBarLabelColor(view.percentBadge()), StudioTheme::accent());
    EXPECT_EQ(view.phaseLabel()->text(), QStringLiteral("Working…"));
    // This snapshot has no model name or detail, so the labels filled by the state before must be
    // hidden again.
    EXPECT_FALSE(view.modelLabel()->isVisible());
    EXPECT_FALSE(view.detailLabel()->isVisible());

    view.setState(jobBarSnapshot(0, "Planning"), true);
    // The bar and the badge follow different rules at 0: a running job gets the 0.02 sliver, but
    // no badge says "0%".
    EXPECT_DOUBLE_EQ(view.progressBar()->value(), 0.02);
    EXPECT_FALSE(view.percentBadge()->isVisible());

    view.setState(jobBarSnapshot(kJobBarNaN, "Planning"), false);
    // Without a usable fraction and without a running job, the indicator and the badge both stay
    // away.
    EXPECT_FALSE(view.progressBar()->isVisible());
    EXPECT_FALSE(view.checkmark()->isVisible());
    EXPECT_FALSE(view.percentBadge()->isVisible());

    JobProgressSnapshot army;
    army.hyperModeActive = true;
    army.maxWorkers = 16;
    view.setState(army, true);
    // The chip speaks the text of the shared helper, here with no workers live, done or queued, a
    // maximum of 16 and hyper mode on.
    EXPECT_EQ(view.workerChip()->accessibleName(), WorkerPlatformLimits::liveArmyLabel(0, 0, 16, 0, true));
}

// The picker opens inside the window that holds the chip: pulled in from the window's
// edge beside a chip at it, and above the chip where the window has no room below
// (the composer of the chat sits there).
TEST_F(JobProgressBarViewTest, ThePickerOpensWhollyInsideTheWindow)
{
    JobProgressSnapshot progress = jobBarSnapshot(0.3);
    progress.maxWorkers = 16;
    const struct {
        const char* name;
        QPoint at; // the bar's place in the window
        // Tells on which side of the chip the popup must land. The second bar starts at 430 and is
        // 60 high in a window of 500, which leaves 10 below it, too little for the picker.
        bool above;
    } places[] = {{"at the window's top-left", QPoint(0, 0), false}, {"at its bottom-left", QPoint(0, 430), true}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        QWidget window;
        window.setGeometry(40, 40, 600, 500);
        // The window owns the view, so each round starts with a new pair.
        auto* view = new JobProgressBarView(prefs, true, &window);
        view->setState(progress, true);
        // The window has no layout, so this place stays as set.
        view->setGeometry(QRect(p.at, QSize(260, 60)));
        window.show();
        // Lets pending show and layout events run first, so the chip has its final place when the
        // popup is put beside it.
        QCoreApplication::processEvents();
        view->workerChip()->click();
        ASSERT_TRUE(view->workerPopup());
        const QRect popup = view->workerPopup()->geometry();
        EXPECT_TRUE(window.geometry().contains(popup))
            << popup.x() << "," << popup.y() << " " << popup.width() << "x" << popup.height();
        // The popup is a window of its own and its geometry is in screen coordinates, as is that
        // of the top-level window. The chip's position is relative to its parent and must be
        // mapped before the two can be compared.
        const QRect chip(view->workerChip()->mapToGlobal(QPoint(0, 0)), view->workerChip()->size());
        // QRect::bottom() is the last row inside the rectangle, top + height - 1.
        if (p.above)
            EXPECT_LE(popup.bottom(), chip.top());
        else
            EXPECT_GE(popup.top(), chip.bottom());
        // Closed by hand, so no popup stays open when the window is destroyed and the next round
        // begins.
        view->setWorkerPickerShown(false);
    }
}

TEST_F(JobProgressBarViewTest, ChipOpensThePickerAndEveryPickClosesIt)
{
    prefs.setWorkerCount(7);
    JobProgressBarView view(prefs, true);
    JobProgressSnapshot progress = jobBarSnapshot(0.3);
    progress.maxWorkers = 32;
    progress.activeWorkers = 4;
    view.setState(progress, true);
    view.resize(560, 60);
    view.show();

    QList<int> reported;
    // The lambda writes into the list by reference, so the list must be alive whenever a pick can
    // arrive.
    view.setOnWorkerCountChange([&](int count) { reported.append(count); });

    view.workerChip()->click();
    ASSERT_TRUE(view.isWorkerPickerShown());
    ASSERT_NE(view.workerPicker(), nullptr);
    EXPECT_TRUE(view.workerPopup()->isVisible());
    EXPECT_TRUE(view.workerPopup()->windowFlags().testFlag(Qt::Popup));
    // Under the chip.
    EXPECT_GE(view.workerPopup()->y(), view.workerChip()->mapToGlobal(QPoint(0, view.workerChip()->height())).y());
    EXPECT_EQ(view.workerPicker()->count(), 32); // the larger of 7 and 32
    EXPECT_EQ(view.workerPicker()->active(), 4);

    // Each kind of pick reports once and closes: a preset (unclamped), an increment at
    // the top of the range, a decrement.
    struct Pick {
        const char* name;
        // A function and not a stored button: the picker exists only while the popup is open, so
        // the button has to be looked up after each opening.
        std::function<QAbstractButton*(WorkerCountPicker*)> button;
        int expected;
    };
    // The picker still open keeps its count of 32. The new preference counts from the next opening
    // on, where 64 beats the maximum of 32.
    prefs.setWorkerCount(64);
    // A preset is reported as it is, even above the top of the range at 64. The increment at 64
    // cannot go higher but still reports 64, and the decrement gives 63.
    const Pick picks[] = {
        {"preset 128", [](WorkerCountPicker* p) { return p->presetButtons().at(2); }, 128},
        {"increment at 64", [](WorkerCountPicker* p) { return p->incrementButton(); }, 64},
        {"decrement", [](WorkerCountPicker* p) { return p->decrementButton(); }, 63},
    };
    view.workerChip()->click(); // closes the one open from before
    ASSERT_FALSE(view.isWorkerPickerShown());
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.name);
        // Emptied each round, so that comparing with a list of one value proves the pick was
        // reported exactly once.
        reported.clear();
        view.workerChip()->click();
        ASSERT_NE(view.workerPicker(), nullptr);
        // It opens at 64 again even after the pick of 128, because no pick changes the preference.
        EXPECT_EQ(view.workerPicker()->count(), 64);
        pick.button(view.workerPicker())->click();
        EXPECT_EQ(reported, QList<int>{pick.expected});
        EXPECT_FALSE(view.isWorkerPickerShown());
        EXPECT_EQ(view.workerPicker(), nullptr);
    }
    // The view only reports: storing the count is its owner's business.
    EXPECT_EQ(prefs.workerCount(), 64);

    // Dismissed the platform's way (the popup hides itself on a click outside).
    view.workerChip()->click();
    ASSERT_TRUE(view.isWorkerPickerShown());
    // The view must notice that the popup closed without its help. If it still thought the picker
    // was open, the next click on the chip would close it instead of opening it.
    view.workerPopup()->hide();
    EXPECT_FALSE(view.isWorkerPickerShown());
    view.workerChip()->click();
    EXPECT_TRUE(view.isWorkerPickerShown());

    // No callback: a pick still closes the popup.
    view.setOnWorkerCountChange({});
    reported.clear();
    view.workerPicker()->presetButtons().at(0)->click();
    EXPECT_FALSE(view.isWorkerPickerShown());
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(JobProgressBarViewTest, PreferenceIsReadWhenThePickerOpens)
{
    JobProgressBarView view(prefs, false);
    JobProgressSnapshot progress = jobBarSnapshot(0.3);
    progress.maxWorkers = 4;
    view.setState(progress, true);
    view.show();

    // Set after the view was built and given its state, so a count remembered from either moment
    // would be wrong. The maximum of 4 is small enough for the preference to win.
    prefs.setWorkerCount(128); // in memory 128, stored 64
    view.workerChip()->click();
    ASSERT_NE(view.workerPicker(), nullptr);
    EXPECT_EQ(view.workerPicker()->count(), 128);
    // Exactly one preset may be highlighted, and the size is asserted before first() is called on
    // the list.
    ASSERT_EQ(view.workerPicker()->highlightedPresets().size(), 1);
    EXPECT_EQ(view.workerPicker()->highlightedPresets().first()->text(), QStringLiteral("128"));
    view.setWorkerPickerShown(false);
}

TEST_F(JobProgressBarViewTest, FollowsTheEngine)
{
    // Declared before the view, so the engine is still there when the view that follows it is
    // destroyed.
    AgentEngine engine;
    JobProgressBarView view(prefs, true);
    view.follow(engine.live());
    view.show();
    EXPECT_FALSE(view.progressBar()->isVisible());

    // No progress has been set yet: running alone brings up the sliver. The view has to react
    // within the call, as no events are processed before the checks.
    engine.runStatusLine().setRunning(true);
    EXPECT_TRUE(view.isRunning());
    EXPECT_DOUBLE_EQ(view.progressBar()->value(), 0.02);
    engine.progress().setJobProgress(jobBarSnapshot(0.45, "Testing"));
    EXPECT_DOUBLE_EQ(view.progressBar()->value(), 0.45);
    EXPECT_EQ(view.percentBadge()->text(), QStringLiteral("45%"));
}

// Samples the bar's own tint along its row: how far to the right it reaches.
int jobBarTintReach(const QImage& image, int y, const QColor& tint)
{
    // Stays -1 when nothing matches, which fails the lower bound the caller checks.
    int rightmost = -1;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (std::abs(pixel.red() - tint.red()) < 12 && std::abs(pixel.green() - tint.green()) < 12
            && std::abs(pixel.blue() - tint.blue()) < 12)
            rightmost = x;
    }
    return rightmost;
}

TEST_F(JobProgressBarViewTest, ScreenshotPutsTheChipAtTheTrailingEdgeAndCapsTheBar)
{
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "embedded" : "stand-alone");
        QWidget host;
        // The host paints one even colour behind the view, so a difference between two samples
        // comes from the chip and not from the ground.
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, StudioTheme::sidebar());
        host.setPalette(palette);
        auto* view = new JobProgressBarView(prefs, embedded, &host);
        // With a phase, a fraction of 1 would show the check mark and leave no bar to measure.
        JobProgressSnapshot progress = jobBarSnapshot(1.0, ""); // no phase: a full bar while running
        progress.modelName = QStringLiteral("qwen3:8b");
        progress.detail = QStringLiteral("step 4 of 9 · main.cpp");
        progress.activeWorkers = 3;
        progress.maxWorkers = 16;
        progress.queuedWorkers = 2;
        view->setState(progress, true);
        host.resize(720, 64);
        // At the host's origin, coordinates inside the view are also positions in the grabbed
        // image. The width of 720 is far above 180, so only the bar's own limit can hold it back.
        view->setGeometry(0, 0, 720, 64);
        host.show();
        QCoreApplication::processEvents();

        const QImage shot = host.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The picture is kept for looking at; the checks below use the image in memory.
        shot.save(QDir::temp().filePath(embedded ? "job-progress-embedded.png" : "job-progress-standalone.png"));

        // The chip ends at the trailing edge, inside the padding of the stand-alone form.
        const QRect chip = view->workerChip()->geometry();
        // Stand-alone, the side padding of 16 moves the edge to 704. QRect::right() is the last
        // column inside, hence the + 1 in the comparison.
        const int trailing = embedded ? 720 : 720 - 16;
        EXPECT_EQ(chip.right() + 1, trailing);
        // Its dimmed ground differs from what is around it, just inside its right end.
        const QPoint insideChip(chip.right() - 3, chip.center().y());
        // The embedded chip ends at the last column of the image, 719, so a sample to its right
        // would fall outside and is taken to its left instead. Stand-alone, the chip ends at 703
        // and 709 is still inside.
        const QPoint besideChip(embedded ? chip.left() - 6 : chip.right() + 6, chip.center().y());
        EXPECT_NE(shot.pixelColor(insideChip), shot.pixelColor(besideChip));

        // A full bar, yet no wider than 180 points.
        const QRect bar = view->progressBar()->geometry();
        EXPECT_LE(bar.width(), 180);
        const int reach = jobBarTintReach(shot, bar.center().y(), StudioTheme::systemBlue());
        // The lower bound shows that the bar is really filled, since an empty or short one would
        // also pass the limit of 180.
        EXPECT_GT(reach, bar.left() + 150);
        EXPECT_LE(reach, bar.left() + 180);
        EXPECT_EQ(bar.left(), embedded ? 0 : 16);
    }
}

} // namespace
