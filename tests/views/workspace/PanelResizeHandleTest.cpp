/*
 * Drives a PanelResizeHandle with synthetic mouse, enter and leave events and checks what it
 * writes to a bound size and what it does to the application's override cursor. A drag test hands
 * a size's binding to a handle, shows it, then plays press, drag and release from a fixed global
 * point. Writes are compared as a whole list, so an extra write fails just as a wrong one does.
 * The cursor stack belongs to the whole process, so the hover tests have to leave it empty again.
 */
#include "views/common/PanelResizeHandle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <memory>
#include <vector>

namespace {

using Edge = PanelResizeHandle::Edge;

// A size kept in memory, with every write the handle makes.
struct BoundSize {
    double value = 0;
    std::vector<double> writes;

    // Both lambdas capture this, so the BoundSize must stay at its address and outlive the
    // handle's use of the binding. Declaring it before the handle gives that order, since locals
    // are destroyed in reverse.
    PanelResizeHandle::Binding binding()
    {
        return {[this] { return value; }, [this](double v) {
                    value = v;
                    writes.push_back(v);
                }};
    }
};

// Mouse events at global positions: the handle measures the pointer's travel on the
// screen, whatever its own widget does meanwhile.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Worked out afresh for each event: once a bar has moved, the same global point has another
    // local position.
    const QPointF local = widget->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and the writes can
    // be checked on the next line.
    QApplication::sendEvent(widget, &event);
}

// Plays one gesture around a global origin that stays fixed. Translations count from that origin,
// not from the previous step: dragTo({50, 0}) and then dragTo({120, 0}) end 120 pixels from the
// press, not 170.
struct Pointer {
    QWidget* widget;
    QPointF origin;

    void press() { sendMouse(widget, QEvent::MouseButtonPress, origin, Qt::LeftButton, Qt::LeftButton); }
    // A move has no button as its cause; the held left button is what makes it a drag.
    void dragTo(QPointF translation)
    {
        sendMouse(widget, QEvent::MouseMove, origin + translation, Qt::NoButton, Qt::LeftButton);
    }
    void hoverTo(QPointF translation)
    {
        sendMouse(widget, QEvent::MouseMove, origin + translation, Qt::NoButton, Qt::NoButton);
    }
    void release(QPointF translation)
    {
        sendMouse(widget, QEvent::MouseButtonRelease, origin + translation, Qt::LeftButton, Qt::NoButton);
    }
};

// Makes the bar 8 pixels thick across its drag direction, so (4, 4) lies in the middle of its
// thickness. The origin is mapped after show(), from where the shown bar stands.
Pointer pointerOn(PanelResizeHandle& handle)
{
    handle.resize(handle.edge() == Edge::leading || handle.edge() == Edge::trailing ? QSize(8, 200) : QSize(200, 8));
    handle.show();
    return {&handle, handle.mapToGlobal(QPointF(4, 4))};
}

void sendEnter(QWidget* widget)
{
    QEnterEvent event(QPointF(4, 4), QPointF(4, 4), widget->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// The shape of the cursor the application overrides with; none when the stack is empty.
std::optional<Qt::CursorShape> overrideShape()
{
    // This is the top of the stack only. A handle that pushed twice would still report the right
    // shape here; the second push shows up after one pop.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return std::nullopt;
    return cursor->shape();
}

// One press and one drag step. The start is the size before the press, and written is the single
// value expected: a trailing edge at 800 dragged 100 to the right gives 800 - 100 = 700, inside
// 520 to 984.
struct DragCase {
    const char* name;
    Edge edge;
    double start;
    double minimum;
    double maximum;
    QPointF translation;
    double written;
};

TEST(PanelResizeHandle, OneDragStepWritesTheClampedSizeForEachEdge)
{
    // Leading and top add the travel, trailing and bottom subtract it, and the result is then
    // clamped: 260 - 100 = 160 is raised to 220. With a minimum of 500 above a maximum of 400,
    // both 310 and 50 give 400, so the maximum has the last word; std::clamp is undefined for such
    // bounds.
    const DragCase cases[] = {
        {"leading grows to the right", Edge::leading, 260, 220, 420, {50, 0}, 310},
        {"leading stops at the minimum", Edge::leading, 260, 220, 420, {-100, 0}, 220},
        {"leading stops at the maximum", Edge::leading, 260, 220, 420, {300, 0}, 420},
        {"leading ignores vertical travel", Edge::leading, 260, 220, 420, {0, 80}, 260},
        {"trailing shrinks to the right", Edge::trailing, 800, 520, 984, {100, 0}, 700},
        {"trailing grows to the left, up to the maximum", Edge::trailing, 800, 520, 984, {-300, 0}, 984},
        {"trailing ignores vertical travel", Edge::trailing, 800, 520, 984, {3, -50}, 797},
        {"top grows downwards", Edge::top, 180, 72, 400, {0, 40}, 220},
        {"bottom shrinks downwards", Edge::bottom, 180, 72, 400, {0, 40}, 140},
        {"bottom grows upwards", Edge::bottom, 180, 72, 400, {0, -50}, 230},
        {"top ignores horizontal travel", Edge::top, 180, 72, 400, {60, 0}, 180},
        {"bottom ignores horizontal travel", Edge::bottom, 180, 72, 400, {-60, 0}, 180},
        {"a size stored above the maximum comes into range", Edge::trailing, 1100, 520, 984, {-1, 0}, 984},
        {"minimum above maximum gives the maximum (above)", Edge::leading, 300, 500, 400, {10, 0}, 400},
        {"minimum above maximum gives the maximum (below)", Edge::leading, 300, 500, 400, {-250, 0}, 400},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoundSize size{c.start, {}};
        PanelResizeHandle handle(c.edge, size.binding(), c.minimum, c.maximum);
        Pointer pointer = pointerOn(handle);
        pointer.press();
        pointer.dragTo(c.translation);
        // A step that leaves the size as it was still writes once: {0, 80} on a leading edge
        // writes 260.
        EXPECT_EQ(size.writes, std::vector<double>{c.written});
        // The start is kept as it was read, without clamping: 1100 stays 1100 even where the
        // maximum is 984.
        EXPECT_EQ(handle.dragStart(), std::optional<double>(c.start));
        pointer.release(c.translation);
        EXPECT_EQ(size.writes.size(), 1u) << "the end of a drag writes nothing";
        EXPECT_FALSE(handle.dragStart().has_value());
    }
}

TEST(PanelResizeHandle, EveryStepMeasuresFromTheStartOfItsOwnDrag)
{
    BoundSize size{260, {}};
    PanelResizeHandle handle(Edge::leading, size.binding(), 220, 420);
    Pointer pointer = pointerOn(handle);

    // The three steps give 260 + 50, 260 + 120 and 260 + 0. Adding each step to the last size
    // would give 310, then 430 cut to 420.
    pointer.press();
    pointer.dragTo({50, 0});
    pointer.dragTo({120, 0});
    pointer.dragTo({0, 0}); // back where it began: the start size again
    EXPECT_EQ(size.writes, (std::vector<double>{310, 380, 260}));
    pointer.dragTo({50, 0});
    pointer.release({50, 0});
    EXPECT_EQ(size.value, 310);

    // The second drag starts from 310, not from the first drag's 260.
    size.writes.clear();
    // Pressed at the same origin as before, so only the start size differs: 310 + 20 = 330, where
    // a stale start would give 280.
    pointer.press();
    pointer.dragTo({20, 0});
    pointer.release({20, 0});
    EXPECT_EQ(size.writes, std::vector<double>{330});
}

TEST(PanelResizeHandle, WritesNothingOutsideADrag)
{
    // The stored size lies above the maximum, so a handle that clamped without a drag would give
    // itself away by writing 984.
    BoundSize size{1100, {}};
    PanelResizeHandle handle(Edge::trailing, size.binding(), 520, 984);
    Pointer pointer = pointerOn(handle);

    pointer.hoverTo({-40, 0});                // no button held
    pointer.press();                          // a click: pressed and released in place
    pointer.dragTo({0, 0});
    pointer.release({0, 0});
    handle.setBounds(520, 700);               // new bounds alone
    sendMouse(&handle, QEvent::MouseButtonPress, pointer.origin, Qt::RightButton, Qt::RightButton);
    sendMouse(&handle, QEvent::MouseMove, pointer.origin + QPointF(-30, 0), Qt::NoButton, Qt::RightButton);
    EXPECT_TRUE(size.writes.empty());
    EXPECT_EQ(size.value, 1100);
}

TEST(PanelResizeHandle, ReadsAMaximumThatFollowsTheLayoutAtEveryStep)
{
    BoundSize size{300, {}};
    double maximum = 400;
    PanelResizeHandle handle(Edge::bottom, size.binding(), 72, 999);
    // The source wins over the fixed 999 and is asked again at each step: 300 + 200 = 500 is cut
    // to 400, then 300 + 210 = 510 is cut to 330.
    handle.setMaxWidthSource([&] { return maximum; });
    Pointer pointer = pointerOn(handle);
    pointer.press();
    pointer.dragTo({0, -200});
    maximum = 330;
    pointer.dragTo({0, -210});
    pointer.release({0, -210});
    EXPECT_EQ(size.writes, (std::vector<double>{400, 330}));
}

TEST(PanelResizeHandle, ABarThatMovesWithItsSizeFollowsThePointer)
{
    // The sidebar's divider moves right as the sidebar grows: the pointer's travel, not
    // its place on the moved bar, sets the size.
    QWidget row;
    row.resize(800, 200);
    BoundSize size{260, {}};
    PanelResizeHandle* handle = nullptr;
    // Captures the handle variable by reference because the handle is created after its binding;
    // the setter must not run before that assignment.
    PanelResizeHandle::Binding binding{[&] { return size.value; }, [&](double v) {
                                           size.value = v;
                                           size.writes.push_back(v);
                                           handle->move(int(v), 0);
                                       }};
    handle = new PanelResizeHandle(Edge::leading, binding, 220, 420, &row);
    handle->setGeometry(260, 0, 8, 200);
    row.show();
    Pointer pointer{handle, handle->mapToGlobal(QPointF(4, 100))};
    pointer.press();
    // After this step the bar has moved 10 pixels, so at {20, 0} the pointer is again at local x
    // 14. Travel measured on the bar would be 10 once more and write 270 twice instead of 270 and
    // 280.
    pointer.dragTo({10, 0});
    pointer.dragTo({20, 0});
    pointer.dragTo({30, 0});
    pointer.release({30, 0});
    EXPECT_EQ(size.writes, (std::vector<double>{270, 280, 290}));
}

TEST(PanelResizeHandle, HoverPushesTheResizeCursorOnceAndLeavingPopsIt)
{
    // An override left on the stack from elsewhere would make the checks below meaningless, so the
    // test stops here.
    ASSERT_FALSE(overrideShape().has_value());
    const struct {
        Edge edge;
        Qt::CursorShape shape;
    } cases[] = {{Edge::leading, Qt::SizeHorCursor},
                 {Edge::trailing, Qt::SizeHorCursor},
                 {Edge::top, Qt::SizeVerCursor},
                 {Edge::bottom, Qt::SizeVerCursor}};
    for (const auto& c : cases) {
        BoundSize size{100, {}};
        PanelResizeHandle handle(c.edge, size.binding(), 0, 200);
        pointerOn(handle);
        sendEnter(&handle);
        sendEnter(&handle); // a repeated enter pushes nothing more
        EXPECT_EQ(overrideShape(), c.shape);
        sendLeave(&handle);
        EXPECT_FALSE(overrideShape().has_value());
        sendLeave(&handle); // nor does a repeated leave pop another's cursor
        EXPECT_FALSE(overrideShape().has_value());
    }

    // The cursor that was there before comes back.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        BoundSize size{100, {}};
        PanelResizeHandle handle(Edge::top, size.binding(), 0, 200);
        pointerOn(handle);
        sendEnter(&handle);
        sendLeave(&handle);
        sendLeave(&handle);
        // The second leave would have popped the wait cursor if the handle did not track its own
        // push.
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    }
    QGuiApplication::restoreOverrideCursor();
    EXPECT_FALSE(overrideShape().has_value());
}

TEST(PanelResizeHandle, AHandleHiddenOrDeletedWhileHoveredLeavesNoCursorBehind)
{
    BoundSize size{100, {}};
    // Held by pointer so that it can be deleted in the middle of a hover.
    auto handle = std::make_unique<PanelResizeHandle>(Edge::leading, size.binding(), 0, 200);
    pointerOn(*handle);

    sendEnter(handle.get());
    handle->hide();
    EXPECT_FALSE(overrideShape().has_value());
    sendLeave(handle.get()); // the leave that may still arrive
    EXPECT_FALSE(overrideShape().has_value());

    // Hiding must also forget the hover, or the next enter would count as a repeat and push
    // nothing.
    handle->show();
    sendEnter(handle.get());
    EXPECT_EQ(overrideShape(), Qt::SizeHorCursor);
    // A deleted widget gets no leave event, so destruction is the last chance to take the cursor
    // back.
    handle.reset();
    EXPECT_FALSE(overrideShape().has_value());
}

} // namespace
