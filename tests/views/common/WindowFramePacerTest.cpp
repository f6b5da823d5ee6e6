#include "support/TestClock.h"
#include "views/common/WindowFramePacer.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class CountingWindow : public QWidget {
public:
    int paints = 0;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        painted = event->region();
    }
};

void settle()
{
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
}

} // namespace

TEST(WindowFramePacer, UpdatesWithinAFrameArePaintedTogetherAtItsEndAndNoneIsLost)
{
    TestClock::Scope clockScope;
    CountingWindow window;
    window.resize(200, 200);
    new WindowFramePacer(window);
    window.show();
    settle();
    window.update();
    settle();
    const int afterFirst = window.paints;
    ASSERT_GT(afterFirst, 0);

    // Several passes of the event loop within one frame: nothing is painted yet.
    window.update(QRect(0, 0, 10, 10));
    settle();
    window.update(QRect(100, 100, 10, 10));
    settle();
    EXPECT_EQ(window.paints, afterFirst);

    // The frame ends: one paint covers both regions.
    clockScope.clock().advance(std::chrono::milliseconds(WindowFramePacer::frameMs));
    settle();
    EXPECT_EQ(window.paints, afterFirst + 1);
    EXPECT_TRUE(window.painted.contains(QRect(0, 0, 10, 10)));
    EXPECT_TRUE(window.painted.contains(QRect(100, 100, 10, 10)));

    // A frame after the last paint, an update is painted at the next pass.
    clockScope.clock().advance(std::chrono::milliseconds(WindowFramePacer::frameMs));
    window.update(QRect(50, 50, 10, 10));
    settle();
    EXPECT_EQ(window.paints, afterFirst + 2);
}
