#include "views/common/SelectableTextView.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

// The height a layout asks for is remembered per width; what changes the lines (the
// text, the width, the font) must still give the new height.
TEST(SelectableTextViewTest, RememberedHeightsFollowTextWidthAndFont)
{
    SelectableTextView view(SelectableTextView::Wrap::widgetWidth, 0);
    view.resize(300, 40);
    view.show();
    const QString sentence = QStringLiteral("A line of text that wraps when the column is narrow enough. ");
    view.setContent(sentence);
    const int oneSentence = view.heightForWidth(300);
    EXPECT_EQ(view.heightForWidth(300), oneSentence);

    struct Case {
        const char* name;
        std::function<void()> change;
        int width;
    };
    const Case cases[] = {
        {"longer text", [&] { view.setContent(sentence.repeated(6)); }, 300},
        {"narrower column", [] {}, 120},
        {"larger font", [&] {
             QFont font = view.font();
             font.setPointSizeF(font.pointSizeF() * 2);
             view.setFont(font);
         }, 120},
    };
    int before = oneSentence;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const int after = view.heightForWidth(c.width);
        EXPECT_GT(after, before);
        before = after;
    }

    // Back to the short text: the heights of the long one are not kept.
    view.setContent(sentence);
    EXPECT_LT(view.heightForWidth(120), before);
    // Measuring another width leaves the shown text wrapped at its own width.
    const qreal shown = view.document()->textWidth();
    view.heightForWidth(80);
    EXPECT_EQ(view.document()->textWidth(), shown);
}

} // namespace
