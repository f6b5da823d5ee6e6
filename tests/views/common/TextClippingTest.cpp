/*
 * Runs TextClipping::findings() over small hand-built windows and checks the texts it reports. A
 * table pairs each layout with a part of the one finding it must produce, or with nothing where
 * the text fits, can be scrolled to or is shortened deliberately. One loop gives each entry its
 * own window, builds it, shows it and compares the result. A second test covers what the search
 * has to pass over: a hidden label and a separate window.
 */
#include "support/TextClipping.h"

#include "views/common/LineClampedLabel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

const QString kLong = QStringLiteral("A sentence long enough that no narrow widget shows it on one line");

// One small window per case, laid out by hand so each widget gets exactly the size
// the case gives it.
struct ClippingCase {
    const char* name;
    // Adds its widgets as children of the window, which deletes them when the case ends, so the
    // plain new calls in the builders need no cleanup.
    std::function<void(QWidget& window)> build;
    const char* expected; // a part of the one finding, or empty for none
};

// No layout is involved, so a rectangle too small for the text stays too small, which is what the
// failing cases depend on.
QLabel* placedLabel(QWidget& window, const QString& text, const QRect& geometry, bool wrap = false)
{
    auto* label = new QLabel(text, &window);
    label->setWordWrap(wrap);
    label->setGeometry(geometry);
    return label;
}

} // namespace

TEST(TextClippingTest, FindsTextThatDoesNotFitAndAcceptsTextShortenedOnPurpose)
{
    const ClippingCase cases[] = {
        {"a label at its own size",
         [](QWidget& w) {
             // The label has to exist before it can report a size hint, so it starts with a null
             // rectangle and gets its real one on the next step.
             QLabel* label = placedLabel(w, "Open Folder", QRect());
             label->setGeometry(QRect(QPoint(10, 10), label->sizeHint()));
         },
         ""},
        {"a label narrower than its line",
         [](QWidget& w) { placedLabel(w, "Open Folder", QRect(10, 10, 30, 30)); }, "QLabel 'Open Folder' needs"},
        {"a wrapped label too low for its lines", [](QWidget& w) { placedLabel(w, kLong, QRect(10, 10, 120, 20), true); },
         "QLabel 'A sentence"},
        {"a wrapped label tall enough",
         [](QWidget& w) {
             // The height of 20 is provisional; the resize keeps the width of 120 and takes the
             // height the wrapped text needs at that same width.
             QLabel* label = placedLabel(w, kLong, QRect(10, 10, 120, 20), true);
             label->resize(120, label->heightForWidth(120));
         },
         ""},
        {"a button narrower than its text",
         [](QWidget& w) {
             auto* button = new QPushButton(QStringLiteral("Open Folder\u2026"), &w);
             button->setGeometry(10, 10, 40, 30);
         },
         "QPushButton 'Open Folder"},
        {"a button at its own size",
         [](QWidget& w) {
             auto* button = new QPushButton(QStringLiteral("Open Folder\u2026"), &w);
             button->setGeometry(QRect(QPoint(10, 10), button->sizeHint()));
         },
         ""},
        {"two labels on top of each other",
         [](QWidget& w) {
             // Both labels start at x 10; the first covers y 10 to 40 and the second y 20 to 50,
             // so they share a band 20 pixels high.
             placedLabel(w, "Title", QRect(10, 10, 100, 30));
             placedLabel(w, "Help", QRect(10, 20, 100, 30));
         },
         "overlaps"},
        {"a label its parent cuts off",
         [](QWidget& w) {
             auto* frame = new QWidget(&w);
             frame->setGeometry(0, 0, 60, 40);
             // The label starts at x 40 in a frame 60 wide, so only 20 of its 100 pixels can show.
             // The finding names the frame's class, QWidget.
             placedLabel(*frame, "Terminal", QRect(40, 5, 100, 30));
         },
         "is cut off by QWidget"},
        {"a label with an elide mode shortens its text on purpose",
         [](QWidget& w) {
             // QLabel has no elideMode of its own, so this creates a dynamic property. That mark
             // is all that separates this case from a plain label too narrow for its line.
             placedLabel(w, kLong, QRect(10, 10, 60, 30))->setProperty("elideMode", int(Qt::ElideRight));
         },
         ""},
        {"a clamped label elides its last line",
         [](QWidget& w) {
             auto* clamped = new LineClampedLabel(kLong, 1, &w);
             clamped->setGeometry(10, 10, 80, clamped->heightForWidth(80));
         },
         ""},
        {"a clamped label lower than its lines",
         [](QWidget& w) {
             // Up to two lines are allowed but the height is only 10, so lines are cut rather than
             // elided.
             auto* clamped = new LineClampedLabel(kLong, 2, &w);
             clamped->setGeometry(10, 10, 80, 10);
         },
         "LineClampedLabel"},
        {"a line edit scrolls a long text",
         [](QWidget& w) { (new QLineEdit(kLong, &w))->setGeometry(10, 10, 60, 30); }, ""},
        {"a line edit lower than a line",
         [](QWidget& w) { (new QLineEdit(kLong, &w))->setGeometry(10, 10, 200, 6); }, "QLineEdit"},
        {"a label scrolled out of a scroll area",
         [](QWidget& w) {
             auto* area = new QScrollArea(&w);
             area->setGeometry(0, 0, 200, 60);
             // Built without a parent because setWidget() takes ownership. In a view 60 high, one
             // label lies wholly below the edge and the other, from y 45 to 75, is cut by it; both
             // can be scrolled to.
             auto* content = new QWidget;
             content->resize(180, 400);
             placedLabel(*content, "Far below", QRect(10, 300, 100, 30));
             placedLabel(*content, "Half shown", QRect(10, 45, 100, 30));
             area->setWidget(content);
         },
         ""},
    };
    for (const ClippingCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(240, 160);
        c.build(window);
        window.show();
        // Lets the events posted by showing the window run, so sizes and visibility are settled
        // before the search.
        QCoreApplication::processEvents();
        const QStringList found = TextClipping::findings(&window);
        if (QString::fromLatin1(c.expected).isEmpty()) {
            EXPECT_EQ(found.join('\n').toStdString(), "");
        } else {
            // The assertion leaves the test when the count is wrong, so first() below is not
            // reached with an empty list; the cases after it are then not run.
            ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
            EXPECT_TRUE(found.first().contains(QString::fromUtf8(c.expected))) << found.first().toStdString();
        }
    }
}

TEST(TextClippingTest, HiddenWidgetsAndOtherWindowsAreNotLookedAt)
{
    QWidget window;
    window.resize(200, 100);
    // A child hidden explicitly stays hidden when its window is shown, although its text is far
    // too long for 20 by 20.
    placedLabel(window, kLong, QRect(0, 0, 20, 20))->hide();
    // The Qt::Window flag makes this a top-level window that the first one still owns. Showing the
    // owner does not show it, hence its own show() below; its clipped label is then visible, but
    // in another window.
    auto* other = new QWidget(&window, Qt::Window);
    placedLabel(*other, kLong, QRect(0, 0, 20, 20));
    window.show();
    other->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(TextClipping::findings(&window).join(QLatin1Char('\n')).toStdString(), "");
}
