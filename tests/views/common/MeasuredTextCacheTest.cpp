#include "views/common/HeightCachedLabel.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/LogTailView.h"

#include <QFont>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kSentence = QStringLiteral("A line of text that wraps when the column is narrow enough. ");

// A label's remembered heights must give way to whatever changes its lines, through
// QLabel's own setters as well as events.
TEST(MeasuredTextCacheTest, LabelHeightsFollowTextWidthFontAndSettings)
{
    HeightCachedLabel label(kSentence);
    label.setWordWrap(true);
    const int first = label.heightForWidth(300);
    EXPECT_EQ(label.heightForWidth(300), first);

    struct Case {
        const char* name;
        std::function<void()> change;
        int width;
    };
    const Case cases[] = {
        {"longer text", [&] { label.setText(kSentence.repeated(6)); }, 300},
        {"narrower column", [] {}, 120},
        {"larger font", [&] {
             QFont font = label.font();
             font.setPointSizeF(font.pointSizeF() * 2);
             label.setFont(font);
         }, 120},
        {"wider margin", [&] { label.setMargin(20); }, 120},
    };
    int before = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const int after = label.heightForWidth(c.width);
        EXPECT_GT(after, before);
        before = after;
    }
    // Back to the short text: the height follows it down, not a remembered one.
    label.setText(kSentence);
    EXPECT_LT(label.heightForWidth(120), before);
}

TEST(MeasuredTextCacheTest, ClampedLinesFollowTextAndFont)
{
    LineClampedLabel label(kSentence, 10);
    const int oneSentence = label.displayedLines(150).size();
    label.setText(kSentence.repeated(3));
    const int threeSentences = label.displayedLines(150).size();
    EXPECT_GT(threeSentences, oneSentence);
    QFont font = label.font();
    font.setPointSizeF(font.pointSizeF() * 2);
    label.setFont(font);
    EXPECT_GT(label.displayedLines(150).size(), threeSentences);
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
