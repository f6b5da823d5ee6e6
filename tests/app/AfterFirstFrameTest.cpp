/*
 * Covers when a step handed to the first-frame wait runs: after the view has painted, after a
 * fallback time if it never paints, and not at all if the view is destroyed first. Time comes from
 * a test clock that is moved by hand, and the event loop has to be run afterwards for the effects
 * to arrive.
 */
#include "app/AfterFirstFrame.h"

#include "support/EventLoopWait.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A child that notes each frame it paints, as the workspace's panels paint inside the
// view the wait is for.
class NotingChild final : public QWidget {
public:
    NotingChild(QStringList& log, QWidget* parent) : QWidget(parent), m_log(log) {}

protected:
    void paintEvent(QPaintEvent*) override { m_log << QStringLiteral("paint"); }

private:
    // Refers to the owner's list, which must outlive this widget.
    QStringList& m_log;
};

struct PaintedView {
    // Declared before the view so that it is destroyed after it; the child painting into this list
    // belongs to the view and goes with it.
    QStringList log;
    std::unique_ptr<QWidget> view = std::make_unique<QWidget>();
    PaintedView()
    {
        view->resize(200, 120);
        (new NotingChild(log, view.get()))->setGeometry(10, 10, 100, 60);
    }
};

} // namespace

TEST(AfterFirstFrameTest, TheStepRunsOnceAfterTheViewsFirstFrameNotWhenItIsShown)
{
    TestClock::Scope clock;
    PaintedView painted;
    int runs = 0;
    AfterFirstFrame::run(painted.view.get(), [&] {
        painted.log << QStringLiteral("step");
        ++runs;
    });
    painted.view->show();
    EXPECT_EQ(runs, 0) << "showing the view is not its frame";

    ASSERT_TRUE(processEventsUntil([&] { return runs > 0; }));
    // The child may paint more than once before the step, so only the two ends of the log are
    // fixed, along with a minimum of one paint and one step.
    ASSERT_GE(painted.log.size(), 2);
    EXPECT_EQ(painted.log.first(), QStringLiteral("paint"));
    EXPECT_EQ(painted.log.last(), QStringLiteral("step"));

    // Later frames and the fallback's time run nothing more.
    painted.view->update();
    // Moves past the fallback although the step has already run, to show that the frame and the
    // timer do not each trigger it.
    clock.clock().advance(AfterFirstFrame::kFallback);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrameTest, AViewThatNeverPaintsRunsTheStepAfterTheFallback)
{
    TestClock::Scope clock;
    QWidget hidden;
    int runs = 0;
    AfterFirstFrame::run(&hidden, [&] { ++runs; });

    // Stops one millisecond short of the fallback; the last millisecond then has to make the
    // difference, which pins the limit from both sides.
    clock.clock().advance(AfterFirstFrame::kFallback - std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
    clock.clock().advance(std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrameTest, AViewGoneBeforeItsFrameNeverRunsTheStep)
{
    TestClock::Scope clock;
    auto view = std::make_unique<QWidget>();
    int runs = 0;
    AfterFirstFrame::run(view.get(), [&] { ++runs; });
    view->show();
    // Destroyed before the test runs the event loop. Moving the clock on afterwards shows that the
    // fallback does not run the step for a view that is gone either.
    view.reset();

    clock.clock().advance(AfterFirstFrame::kFallback);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}
