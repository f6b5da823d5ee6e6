#include "views/common/HeightCachedLabel.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/LogTailView.h"
#include "views/common/SelectableTextView.h"

#include <QFont>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kSentence = QStringLiteral("A line of text that wraps when the column is narrow enough. ");

struct Change {
    const char* name;
    std::function<void()> apply;
    int width;
};

// Each change must give a taller text than the one before it, whatever was remembered
// for the width asked; returns the last height.
int expectEachChangeGrows(const std::function<int(int)>& heightAt, int first, std::initializer_list<Change> changes)
{
    int before = first;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        const int after = heightAt(change.width);
        EXPECT_GT(after, before);
        before = after;
    }
    return before;
}

void doubleFont(QWidget& widget)
{
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * 2);
    widget.setFont(font);
}

// The heights a layout asks for are remembered per width; what changes the lines must
// still give the new height, through the setters as well as events.
TEST(MeasuredTextCacheTest, TextViewHeightsFollowTextWidthAndFont)
{
    SelectableTextView view(SelectableTextView::Wrap::widgetWidth, 0);
    view.resize(300, 40);
    view.show();
    view.setContent(kSentence);
    const int first = view.heightForWidth(300);
    EXPECT_EQ(view.heightForWidth(300), first);
    const auto heightAt = [&view](int width) { return view.heightForWidth(width); };
    const int last = expectEachChangeGrows(heightAt, first,
                                           {{"longer text", [&] { view.setContent(kSentence.repeated(6)); }, 300},
                                            {"narrower column", [] {}, 120},
                                            {"larger font", [&] { doubleFont(view); }, 120}});

    // Back to the short text: the heights of the long one are not kept.
    view.setContent(kSentence);
    EXPECT_LT(view.heightForWidth(120), last);
    // Measuring another width leaves the shown text wrapped at its own width.
    const qreal shown = view.document()->textWidth();
    view.heightForWidth(80);
    EXPECT_EQ(view.document()->textWidth(), shown);
}

TEST(MeasuredTextCacheTest, LabelHeightsFollowTextWidthFontAndSettings)
{
    HeightCachedLabel label(kSentence);
    label.setWordWrap(true);
    const int first = label.heightForWidth(300);
    EXPECT_EQ(label.heightForWidth(300), first);
    const auto heightAt = [&label](int width) { return label.heightForWidth(width); };
    const int last = expectEachChangeGrows(heightAt, first,
                                           {{"longer text", [&] { label.setText(kSentence.repeated(6)); }, 300},
                                            {"narrower column", [] {}, 120},
                                            {"larger font", [&] { doubleFont(label); }, 120},
                                            {"wider margin", [&] { label.setMargin(20); }, 120}});
    label.setText(kSentence);
    EXPECT_LT(label.heightForWidth(120), last);
}

TEST(MeasuredTextCacheTest, ClampedLinesFollowTextAndFont)
{
    LineClampedLabel label(kSentence, 10);
    const auto linesAt = [&label](int width) { return int(label.displayedLines(width).size()); };
    expectEachChangeGrows(linesAt, linesAt(150),
                          {{"longer text", [&] { label.setText(kSentence.repeated(3)); }, 150},
                           {"larger font", [&] { doubleFont(label); }, 150}});
}

// A log resized while hidden is told its size again as it is shown; only a new width
// measures every line again.
TEST(MeasuredTextCacheTest, LogShownAgainAtItsWidthIsNotMeasuredAgain)
{
    LogTailView log;
    log.showLog(kSentence.repeated(40));
    log.resize(300, 200);
    log.show();
    const int shownFits = log.fullFits();
    const int tall = log.sizeHint().height();

    log.hide();
    log.resize(300, 120);
    log.show();
    EXPECT_EQ(log.fullFits(), shownFits);
    EXPECT_EQ(log.sizeHint().height(), tall);

    log.hide();
    log.resize(150, 120);
    log.show();
    EXPECT_EQ(log.fullFits(), shownFits + 1);
    EXPECT_GT(log.sizeHint().height(), tall);
}

} // namespace
