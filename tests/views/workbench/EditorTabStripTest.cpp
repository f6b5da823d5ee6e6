#include "views/workbench/EditorTabStrip.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

QStringList titles(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("file_%1.txt").arg(i);
    return names;
}

void wheel(EditorTabStrip& strip, QPoint angle)
{
    const QPointF at(10, 10);
    QWheelEvent event(at, strip.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&strip, &event);
}

// A press and its release act on the part the press began on, as a button would: a tab
// selects when released on itself (its close mark included), a close mark closes only
// when released on itself.
TEST(EditorTabStrip, APressActsOnlyWhenReleasedOnThePartItBeganOn)
{
    enum class Part { body, close, otherBody, beyond };
    struct Case {
        const char* name;
        Part press;
        Part release;
        Qt::MouseButton button;
        int selected;
        int closed;
    };
    const Case cases[] = {
        {"click on a tab", Part::body, Part::body, Qt::LeftButton, 1, -1},
        {"click on its close mark", Part::close, Part::close, Qt::LeftButton, -1, 1},
        {"press on the tab, release on its close mark", Part::body, Part::close, Qt::LeftButton, 1, -1},
        {"press on the close mark, release on the tab", Part::close, Part::body, Qt::LeftButton, -1, -1},
        {"press on the tab, release on another", Part::body, Part::otherBody, Qt::LeftButton, -1, -1},
        {"right click", Part::body, Part::body, Qt::RightButton, -1, -1},
        {"click past the last tab", Part::beyond, Part::beyond, Qt::LeftButton, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorTabStrip strip;
        strip.resize(800, 40);
        strip.setTabs(titles(3), 0);
        strip.show();
        const auto at = [&](Part part) {
            switch (part) {
            case Part::body:
                return strip.tabRect(1).topLeft() + QPoint(4, 4);
            case Part::close:
                return strip.closeRect(1).center();
            case Part::otherBody:
                return strip.tabRect(2).topLeft() + QPoint(4, 4);
            case Part::beyond:
                break;
            }
            return QPoint(strip.tabRect(2).right() + 20, 4);
        };
        QSignalSpy selected(&strip, &EditorTabStrip::tabClicked);
        QSignalSpy closed(&strip, &EditorTabStrip::closeClicked);
        QTest::mousePress(&strip, c.button, {}, at(c.press));
        QTest::mouseRelease(&strip, c.button, {}, at(c.release));
        EXPECT_EQ(selected.isEmpty() ? -1 : selected.constFirst().constFirst().toInt(), c.selected);
        EXPECT_EQ(closed.isEmpty() ? -1 : closed.constFirst().constFirst().toInt(), c.closed);
        EXPECT_LE(selected.size() + closed.size(), 1);
    }
}

// A row wider than the strip scrolls with the wheel, within its ends, and clicks land on
// the tab drawn under them.
TEST(EditorTabStrip, AWideRowScrollsWithinItsEndsAndClicksFollowTheScroll)
{
    EditorTabStrip strip;
    strip.resize(300, 40);
    strip.setTabs(titles(30), 29);
    strip.show();
    const QRect first = strip.tabRect(0);
    EXPECT_EQ(first.left(), 0);
    EXPECT_GT(strip.tabRect(29).right(), strip.width());

    wheel(strip, QPoint(0, -120)); // one notch down: towards the later tabs
    const int offset = strip.scrollOffset();
    EXPECT_GT(offset, 0);
    EXPECT_EQ(strip.tabRect(0), first.translated(-offset, 0));
    const int under = strip.tabAt(QPoint(5, 5));
    ASSERT_GE(under, 0);
    QSignalSpy selected(&strip, &EditorTabStrip::tabClicked);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(strip.tabRect(under).left() + 2, 5));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.constFirst().constFirst().toInt(), under);

    for (int i = 0; i < 200; ++i)
        wheel(strip, QPoint(-120, 0));
    EXPECT_EQ(strip.tabRect(29).right(), strip.width() - 1);
    for (int i = 0; i < 200; ++i)
        wheel(strip, QPoint(0, 120));
    EXPECT_EQ(strip.scrollOffset(), 0);

    // Closing tabs until the row fits brings it back to its start.
    wheel(strip, QPoint(0, -120));
    strip.setTabs(titles(2), 1);
    EXPECT_EQ(strip.scrollOffset(), 0);
    EXPECT_EQ(strip.tabRect(0).left(), 0);
}

// A changed title (an unsaved mark) widens its own tab and moves the ones after it; the
// others keep their place, and the order stays the order given.
TEST(EditorTabStrip, AChangedTitleMovesOnlyTheTabsAfterIt)
{
    EditorTabStrip strip;
    strip.resize(1200, 40);
    QStringList names = titles(4);
    strip.setTabs(names, 2);
    QList<QRect> before;
    for (int i = 0; i < 4; ++i)
        before << strip.tabRect(i);
    names[1] += QStringLiteral(" \u2022");
    strip.setTabs(names, 2);
    EXPECT_EQ(strip.titles(), names);
    EXPECT_EQ(strip.currentIndex(), 2);
    EXPECT_EQ(strip.tabRect(0), before[0]);
    EXPECT_EQ(strip.tabRect(1).left(), before[1].left());
    const int grown = strip.tabRect(1).width() - before[1].width();
    EXPECT_GT(grown, 0);
    EXPECT_EQ(strip.tabRect(3), before[3].translated(grown, 0));

    strip.setTabs({}, 0);
    EXPECT_EQ(strip.count(), 0);
    EXPECT_EQ(strip.currentIndex(), -1);
    EXPECT_EQ(strip.tabAt(QPoint(5, 5)), -1);
}

} // namespace
