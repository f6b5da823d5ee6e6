/*
 * Checks the task row and its spinner by building the widgets and reading their parts back. The
 * spinner tests count from a fixed date and move a test clock by hand, so they never wait for real
 * time. The row tests make a task with rowTask, build a row in compact or full form and look at
 * which parts exist, a part that is absent being a null pointer. The later ones call setTask on a
 * living row and hold it against a newly built one, or show it in a window and measure its height.
 */
#include "views/agent/DerozuSpinningDots.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/agent/DerozuTaskRowViewModel.h"

#include "support/TestClock.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// Spinner steps are counted from this moment. It is given in UTC so that the expected dots are the
// same in every time zone.
const QDateTime kReferenceDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Each call makes a new id, so two calls give two different tasks even for equal arguments. To
// vary one task, copy it and change the copy, as the setTask tests do.
DerozuActiveTask rowTask(DerozuTaskRunStatus status, const QString& subStatus = QString(),
                         const QString& modelName = QString())
{
    // The fields are filled by position, and the model name comes before the sub-status, the
    // reverse of the parameters. Both are strings, so a swap would compile unnoticed.
    return {QUuid::createUuid(), QStringLiteral("Build the login screen"), modelName, subStatus, status, false};
}

// The dot is the number of whole 320 ms steps since the date, modulo 3. At 959 ms two steps have
// passed, which gives dot 2; at 960 ms it is three, which wraps to dot 0.
TEST(DerozuSpinningDotsTest, ActiveDotStepsEvery320MsFromTheFirstOf2001)
{
    struct Case {
        // Needs 64 bits: the far case of 320'000'000'000 ms does not fit in an int.
        qint64 msFromReference;
        int dot;
    };
    const Case cases[] = {
        {0, 0},    {319, 0},  {320, 1},   {639, 1},  {640, 2},  {959, 2}, {960, 0},
        // Truncation toward zero: the step before the date is its own, and the dot stays
        // one of the three.
        {-1, 0}, {-320, 2}, {-640, 1},
        // Far from the date the exact millisecond still decides: 10^9 steps leave 1 modulo 3.
        {320'000'000'000, 1}, {320'000'000'000 - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msFromReference);
        EXPECT_EQ(DerozuSpinningDots::activeDotIndex(kReferenceDate.addMSecs(c.msFromReference)), c.dot);
    }
    // Exactly on a step the wait is a whole step, not 0. At 100 ms, 220 remain, and 100 ms before
    // the date the next step is the date itself.
    EXPECT_EQ(DerozuSpinningDots::msUntilNextStep(kReferenceDate), 320);
    EXPECT_EQ(DerozuSpinningDots::msUntilNextStep(kReferenceDate.addMSecs(100)), 220);
    EXPECT_EQ(DerozuSpinningDots::msUntilNextStep(kReferenceDate.addMSecs(-100)), 100);
}

TEST(DerozuSpinningDotsTest, SpinnersMadeAtDifferentMomentsShowTheSameDot)
{
    // The test clock stands in for as long as the scope lives, so it has to be made before the
    // spinners that read it.
    TestClock::Scope scope;
    TestClock& clock = scope.clock();
    // 3000 steps are a multiple of 3, hence dot 0.
    clock.setNow(kReferenceDate.addMSecs(320 * 3000 + 100)); // dot 0, 220 ms to go

    DerozuSpinningDots first;
    first.show();
    EXPECT_EQ(first.activeDot(), 0);
    EXPECT_TRUE(first.isTicking());

    // Now 250 ms into the same step: the second spinner starts with 70 ms to go where the first
    // had 220. Spinners that counted from their own start would drift apart here.
    clock.advance(std::chrono::milliseconds(150));
    DerozuSpinningDots second;
    second.show();

    // Across several steps both follow the clock, whatever their age.
    for (int step = 1; step <= 4; ++step) {
        // Each advance lands 250 ms into the next step, so the four rounds expect dots 1, 2, 0 and
        // 1 and include the wrap from the last dot to the first.
        clock.advance(std::chrono::milliseconds(320));
        const int expected = DerozuSpinningDots::activeDotIndex(clock.now());
        SCOPED_TRACE(step);
        EXPECT_EQ(first.activeDot(), expected);
        EXPECT_EQ(second.activeDot(), expected);
    }
    EXPECT_EQ(first.accessibleName(), QStringLiteral("Working"));
    EXPECT_EQ(first.size(), QSize(18, 12));

    // Hidden, a spinner stops its ticks; shown again it picks up the clock's dot at once.
    second.hide();
    EXPECT_FALSE(second.isTicking());
    // The clock stands at step 3004, so this is dot 1. The advance below moves the clock to dot 2;
    // without that difference the check after showing the spinner again would prove nothing.
    const int frozen = second.activeDot();
    clock.advance(std::chrono::milliseconds(320));
    EXPECT_EQ(second.activeDot(), frozen);
    second.show();
    EXPECT_EQ(second.activeDot(), DerozuSpinningDots::activeDotIndex(clock.now()));
    EXPECT_EQ(second.activeDot(), first.activeDot());
}

// A stop button needs both a task that is still running or queued and a callback to call. The form
// of the row makes no difference.
TEST(DerozuTaskRowViewTest, StopOnlyForLiveRowsWithAnAction)
{
    struct Case {
        DerozuTaskRunStatus status;
        bool stoppable;
    };
    const Case cases[] = {
        {DerozuTaskRunStatus::running, true}, {DerozuTaskRunStatus::queued, true},
        {DerozuTaskRunStatus::done, false},   {DerozuTaskRunStatus::failed, false},
        {DerozuTaskRunStatus::cancelled, false},
    };
    for (const Case& c : cases) {
        for (const bool compact : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(c.status) << (compact ? " compact" : " full"));
            int stops = 0;
            // The callback holds a reference to the counter, so the counter is declared first and
            // outlives the row.
            DerozuTaskRowView withAction(rowTask(c.status), compact, [&stops] { ++stops; });
            // An assertion rather than an expectation, so that a wrong state ends the test before
            // the button is used.
            ASSERT_EQ(withAction.stopButton() != nullptr, c.stoppable);
            if (withAction.stopButton()) {
                EXPECT_EQ(withAction.stopButton()->text(), QStringLiteral("Stop"));
                QTest::mouseClick(withAction.stopButton(), Qt::LeftButton);
                EXPECT_EQ(stops, 1);
            }
            // Without the third argument even a running task gets no button.
            DerozuTaskRowView withoutAction(rowTask(c.status), compact);
            EXPECT_EQ(withoutAction.stopButton(), nullptr);
        }
    }
}

TEST(DerozuTaskRowViewTest, StateMarks)
{
    namespace Rules = DerozuTaskRowViewModel;
    EXPECT_EQ(Rules::indicatorFor(DerozuTaskRunStatus::running).shape, Rules::IndicatorShape::spinner);
    const Rules::StatusIndicator ring = Rules::indicatorFor(DerozuTaskRunStatus::queued);
    EXPECT_EQ(ring.shape, Rules::IndicatorShape::ring);
    // Both sides go through withOpacity and round alike, so they can be compared exactly. The
    // alpha values below are set against plain numbers and need a tolerance, because QColor stores
    // alpha as an integer.
    EXPECT_EQ(ring.color, StudioTheme::withOpacity(StudioTheme::muted(), 0.5));
    EXPECT_EQ(Rules::indicatorFor(DerozuTaskRunStatus::failed).color,
              StudioTheme::withOpacity(StudioTheme::systemRed(), 0.75));
    EXPECT_NEAR(Rules::indicatorFor(DerozuTaskRunStatus::done).color.alphaF(), 0.55, 0.01);
    EXPECT_NEAR(Rules::indicatorFor(DerozuTaskRunStatus::cancelled).color.alphaF(), 0.35, 0.01);

    DerozuTaskRowView running(rowTask(DerozuTaskRunStatus::running), true);
    // The cast gives null for another widget type, so this tells the animated mark of a running
    // task from the still one of a queued task.
    EXPECT_NE(qobject_cast<DerozuSpinningDots*>(running.statusIndicator()), nullptr);
    DerozuTaskRowView queued(rowTask(DerozuTaskRunStatus::queued), true);
    EXPECT_EQ(qobject_cast<DerozuSpinningDots*>(queued.statusIndicator()), nullptr);
    EXPECT_EQ(queued.statusIndicator()->size(), QSize(8, 8));
}

TEST(DerozuTaskRowViewTest, SubStatusAndBadgeByForm)
{
    // Full form: its own line, a placeholder while empty, in italics.
    DerozuTaskRowView fullEmpty(rowTask(DerozuTaskRunStatus::running), false);
    // The full form has this line even when the task has no sub-status, which leaves room for the
    // placeholder.
    ASSERT_NE(fullEmpty.subStatusLine(), nullptr);
    EXPECT_EQ(fullEmpty.subStatusLine()->text(), QStringLiteral("Planning next moves…"));
    EXPECT_TRUE(fullEmpty.subStatusLine()->font().italic());
    EXPECT_EQ(fullEmpty.inlineSubStatusLabel(), nullptr);
    DerozuTaskRowView full(rowTask(DerozuTaskRunStatus::running, QStringLiteral("Reading main.cpp")), false);
    EXPECT_EQ(full.subStatusLine()->text(), QStringLiteral("Reading main.cpp"));
    EXPECT_EQ(full.inlineSubStatusLabel(), nullptr);

    // Compact form: after a middle dot on the title line, and nothing at all when empty.
    DerozuTaskRowView compactEmpty(rowTask(DerozuTaskRunStatus::running), true);
    EXPECT_EQ(compactEmpty.subStatusLine(), nullptr);
    EXPECT_EQ(compactEmpty.inlineSubStatusLabel(), nullptr);
    // The separator is looked for by its text among all child labels. It must go together with the
    // sub-status, or the title would end in a stray dot.
    for (QLabel* label : compactEmpty.findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("·"));
    DerozuTaskRowView compact(rowTask(DerozuTaskRunStatus::running, QStringLiteral("Reading main.cpp")), true);
    ASSERT_NE(compact.inlineSubStatusLabel(), nullptr);
    EXPECT_EQ(compact.inlineSubStatusLabel()->text(), QStringLiteral("Reading main.cpp"));
    // One line only, since the text shares the title's line.
    EXPECT_EQ(compact.inlineSubStatusLabel()->maxLines(), 1);
    bool middleDot = false;
    for (QLabel* label : compact.findChildren<QLabel*>())
        middleDot = middleDot || label->text() == QStringLiteral("·");
    EXPECT_TRUE(middleDot);

    // The badge only for a named model, in both forms.
    for (const bool compactForm : {true, false}) {
        // An empty model name means no badge at all, not an empty one.
        DerozuTaskRowView noModel(rowTask(DerozuTaskRunStatus::queued), compactForm);
        EXPECT_EQ(noModel.modelBadge(), nullptr);
        DerozuTaskRowView model(rowTask(DerozuTaskRunStatus::queued, QString(), QStringLiteral("qwen3:8b")),
                                compactForm);
        ASSERT_NE(model.modelBadge(), nullptr);
        EXPECT_EQ(model.modelBadge()->text(), QStringLiteral("qwen3:8b"));
    }
}

TEST(DerozuTaskRowViewTest, LongTitlesAreCutAtTheFormsLineLimit)
{
    DerozuActiveTask task = rowTask(DerozuTaskRunStatus::running);
    // 64 characters twenty times over make 1280, far more than two lines of 200 pixels can hold.
    task.title = QStringLiteral("Refactor the settings store so that every window reads one copy ").repeated(20);

    DerozuTaskRowView compact(task, true);
    // The width is passed in, so the cut can be checked without showing the row or laying it out.
    const QStringList one = compact.titleLabel()->displayedLines(200);
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one.first().endsWith(QStringLiteral("…")));

    DerozuTaskRowView full(task, false);
    const QStringList two = full.titleLabel()->displayedLines(200);
    ASSERT_EQ(two.size(), 2);
    // Only the last line allowed carries the ellipsis; the first one breaks as usual.
    EXPECT_FALSE(two.first().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(two.last().endsWith(QStringLiteral("…")));
    // The height follows the two lines drawn, not the length of the whole title; otherwise a long
    // title would leave empty space below it.
    EXPECT_EQ(full.titleLabel()->heightForWidth(200), 2 * QFontMetrics(full.titleLabel()->font()).lineSpacing());

    // A title that fits is drawn whole.
    task.title = QStringLiteral("Short");
    DerozuTaskRowView shortRow(task, false);
    EXPECT_EQ(shortRow.titleLabel()->displayedLines(200), QStringList{QStringLiteral("Short")});
}

} // namespace

namespace {

// A row takes a changed task in place while it keeps its parts, and shows what a new
// row for that task would show; a task that needs other parts is left to a new row.
TEST(DerozuTaskRowViewTest, TakesNewTextsInPlaceOnlyWhileItKeepsItsParts)
{
    using S = DerozuTaskRunStatus;
    // The base task has both a sub-status and a model, so every optional part exists at first and
    // a change can take one away.
    const DerozuActiveTask base = rowTask(S::running, QStringLiteral("Reading a.txt"), QStringLiteral("qwen"));
    struct Case {
        const char* name;
        std::function<void(DerozuActiveTask&)> change;
        bool inPlace;
    };
    // New text for a part that exists can be put in place. Another status needs another mark, and
    // a finished task also loses its Stop button, so that change is refused in both forms.
    const QList<Case> cases{
        {"sub-status", [](DerozuActiveTask& t) { t.subStatus = QStringLiteral("Writing b.txt"); }, true},
        {"title", [](DerozuActiveTask& t) { t.title = QStringLiteral("Build the sign-up screen"); }, true},
        {"model", [](DerozuActiveTask& t) { t.modelName = QStringLiteral("llama"); }, true},
        {"finished: another mark", [](DerozuActiveTask& t) { t.status = S::done; }, false},
        {"sub-status gone", [](DerozuActiveTask& t) { t.subStatus.clear(); }, false},
        {"model gone", [](DerozuActiveTask& t) { t.modelName.clear(); }, false},
    };
    for (bool compact : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (compact ? ", compact" : ", full"));
            // The empty callback gives the running row a Stop button, so the last check below
            // compares a button that is there.
            DerozuTaskRowView row(base, compact, [] {});
            DerozuActiveTask changed = base;
            c.change(changed);
            // The full form has no inline sub-status: an emptied one only changes its line.
            const bool expected = c.inPlace || (!compact && QByteArray(c.name) == "sub-status gone");
            ASSERT_EQ(row.setTask(changed), expected);
            if (!expected) {
                // A refused change leaves the old task in the row; it is not applied in part.
                EXPECT_EQ(row.task(), base);
                continue;
            }
            // The new row serves as the expected result, so the checks need no list of texts for
            // each case.
            DerozuTaskRowView fresh(changed, compact, [] {});
            EXPECT_EQ(row.task(), changed);
            EXPECT_EQ(row.titleLabel()->text(), fresh.titleLabel()->text());
            EXPECT_EQ(bool(row.inlineSubStatusLabel()), bool(fresh.inlineSubStatusLabel()));
            if (fresh.inlineSubStatusLabel()) {
                EXPECT_EQ(row.inlineSubStatusLabel()->text(), fresh.inlineSubStatusLabel()->text());
            }
            // For an emptied sub-status in the full form, the new row shows the placeholder here,
            // and the old one must have switched to it as well.
            if (fresh.subStatusLine()) {
                EXPECT_EQ(row.subStatusLine()->text(), fresh.subStatusLine()->text());
            }
            if (fresh.modelBadge()) {
                EXPECT_EQ(row.modelBadge()->text(), fresh.modelBadge()->text());
            }
            EXPECT_EQ(bool(row.stopButton()), bool(fresh.stopButton()));
        }
    }
}

} // namespace

namespace {

// The line under the title takes each step's text in place; the row still grows when a
// text needs a second line and shrinks back when it needs one again, as a new row would.
TEST(DerozuTaskRowViewTest, SubStatusLineFollowsItsLineCountStepAfterStep)
{
    using S = DerozuTaskRunStatus;
    const QString shortText = QStringLiteral("Step 3/128 — calling model");
    // Doubled so that it cannot fit on one line in a window 320 pixels wide.
    const QString longText = QStringLiteral("Step 4/128 — writing note_004.md and checking what the last note said ").repeated(2);
    DerozuActiveTask task = rowTask(S::running, shortText, QStringLiteral("qwen"));
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    // The holder is the parent and deletes the row, so the plain pointer is valid until the end of
    // the test.
    auto* row = new DerozuTaskRowView(task, false, [] {}, &holder);
    column->addWidget(row);
    // The stretch takes up the spare height. Without it the row would be spread over the window
    // and its height would say nothing about its text.
    column->addStretch(1);
    holder.resize(320, 400);
    holder.show();
    // A changed text only posts a layout request, and handling one can post another further up, so
    // events are processed several times before the height is read.
    auto settledHeight = [row] {
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        return row->height();
    };
    const int oneLine = settledHeight();
    // The order matters: another short text must leave the height alone, the long one must raise
    // it, and the last must bring it back to the starting height, which shows that no room is kept
    // from the step before.
    for (const QString& text : {QStringLiteral("Step 3/128 — reading note_003.md"), longText, shortText}) {
        task.subStatus = text;
        ASSERT_TRUE(row->setTask(task));
        // Counted at the width the line really has in the window, not at an assumed one.
        const int lines = int(row->subStatusLine()->displayedLines(row->subStatusLine()->width()).size());
        EXPECT_EQ(lines, text == longText ? 2 : 1) << qPrintable(text);
        const int height = settledHeight();
        if (text == longText) {
            EXPECT_GT(height, oneLine) << "the second line gets its room";
        } else {
            EXPECT_EQ(height, oneLine) << qPrintable(text);
        }
        // A taller row alone would not prove that the room went to this line, so the line's own
        // height is checked against the text it draws.
        EXPECT_GE(row->subStatusLine()->height(), lines * row->subStatusLine()->fontMetrics().lineSpacing());
    }
}

} // namespace
