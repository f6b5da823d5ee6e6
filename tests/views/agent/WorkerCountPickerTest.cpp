/*
 * Checks the worker count picker at two levels: the plain functions of WorkerCountPickerModel for
 * stepping and texts, and the widget itself. The widget takes a count, a running number and a
 * callback; clicks go out through the callback and leave its own count as it was.
 */
#include "views/agent/WorkerCountPicker.h"
#include "views/agent/WorkerCountPickerModel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <climits>

namespace {

namespace PickerModel = WorkerCountPickerModel;

TEST(WorkerCountPickerModelTest, StepsStayInsideOneToSixtyFour)
{
    struct Case {
        int count;
        int delta;
        int expected;
    };
    // The result is clamped, not just the step: 128 with +1 or -1 comes back as 64, and 0 with -1
    // as 1. The INT_MAX and INT_MIN cases need the bounds applied without overflowing int, where a
    // plain count + delta would be undefined.
    const Case cases[] = {
        {7, +1, 8}, {7, -1, 6}, {1, -1, 1}, {64, +1, 64}, {63, +1, 64},
        {128, -1, 64}, {128, +1, 64}, {0, -1, 1}, {INT_MAX, +1, 64}, {INT_MIN, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.delta);
        EXPECT_EQ(PickerModel::stepped(c.count, c.delta), c.expected);
    }
}

TEST(WorkerCountPickerModelTest, Texts)
{
    EXPECT_EQ(PickerModel::stepperLabel(1), QStringLiteral("1 worker"));
    EXPECT_EQ(PickerModel::stepperLabel(2), QStringLiteral("2 workers"));
    EXPECT_EQ(PickerModel::stepperLabel(128), QStringLiteral("128 workers"));
    EXPECT_EQ(PickerModel::statusLine(0), QStringLiteral("0 running now · up to 2 call Ollama at once · rest wait in queue"));
    EXPECT_EQ(PickerModel::note(), QStringLiteral("Super Mode: 64 workers (90% of 2×GPU). 2 GPUs · 2 AI slots (90%) · up to 64 "
                                            "workers · 1 nodes. 2 hit Ollama at once."));
}

QStringList pickerHighlights(const WorkerCountPicker& picker)
{
    QStringList labels;
    for (QAbstractButton* button : picker.highlightedPresets())
        labels.append(button->text());
    return labels;
}

TEST(WorkerCountPickerTest, HighlightsThePresetEqualToTheCount)
{
    // 7 and 1 equal no preset, so nothing is highlighted; a preset close to the count is not
    // enough.
    const std::pair<int, QStringList> cases[] = {
        {64, {QStringLiteral("Super 64")}},
        {7, {}},
        {128, {QStringLiteral("128")}},
        {6, {QStringLiteral("6")}},
        {1, {}},
    };
    for (const auto& [count, expected] : cases) {
        SCOPED_TRACE(count);
        WorkerCountPicker picker(count, 3, [](int) {});
        EXPECT_EQ(pickerHighlights(picker), expected);
        EXPECT_EQ(picker.stepperLabel()->text(), PickerModel::stepperLabel(count));
    }
}

TEST(WorkerCountPickerTest, ReportsPresetsUnclampedAndStepsClamped)
{
    // Declared before the picker, whose callback holds a reference to it, so it outlives the
    // picker.
    QList<int> reported;
    WorkerCountPicker picker(128, 0, [&](int count) { reported.append(count); });
    EXPECT_EQ(picker.width(), 280);
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("Sub-agents working together"));
    EXPECT_TRUE(picker.statusLabel()->text().startsWith(QStringLiteral("0 running now")));

    QStringList labels;
    for (QAbstractButton* button : picker.presetButtons()) {
        labels.append(button->text());
        button->click();
    }
    EXPECT_EQ(labels, (QStringList{"6", "32", "128", "Super 64"}));
    EXPECT_EQ(reported, (QList<int>{6, 32, 128, 64}));

    // The picker keeps no value: a step starts from the count it was given each time.
    reported.clear();
    // 128 - 1 is 127, clamped to 64. Had the first click been stored, the second would report 63.
    picker.decrementButton()->click();
    picker.decrementButton()->click();
    picker.incrementButton()->click();
    EXPECT_EQ(reported, (QList<int>{64, 64, 64}));
    EXPECT_EQ(picker.count(), 128);
}

} // namespace
