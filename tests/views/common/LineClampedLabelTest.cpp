/*
 * Compares the height a clamped label reports for a width with the lines it would draw there, then
 * checks that changing text or font replaces earlier measurements.
 */
#include "views/common/LineClampedLabel.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

// The height a layout reads is counted without breaking the text into lines where the
// text's one-line width settles it; it must agree with the lines drawn at every width.
TEST(LineClampedLabelTest, HeightAgreesWithTheLinesDrawnAtEveryWidth)
{
    struct Case {
        const char* text;
        int maxLines;
    };
    const Case cases[] = {
        {"Writing note_042.md", 2},
        {"Reading the project and planning the next files to write", 2},
        {"trailing spaces      ", 2},
        {"Averyveryverylongwordwithoutanyspacesthatmustbreakanywhere", 2},
        {"Three lines at most, and this text is long enough to need every one of them", 3},
        {"first line\nsecond line", 2},
        {"", 2},
        {"one line only however long the text is", 1},
    };
    for (const Case& c : cases) {
        LineClampedLabel label(QString::fromUtf8(c.text), c.maxLines);
        const int line = QFontMetrics(label.font()).lineSpacing();
        // The range runs from narrower than a single character to wide enough for short texts to
        // fit on one line, so it crosses the widths where wrapping changes.
        for (int width = 1; width <= 700; ++width) {
            // An empty label still takes one line: with no displayed lines, the maximum of 1 and 0
            // gives one line spacing.
            const int drawn = int(std::max<qsizetype>(1, label.displayedLines(width).size()));
            ASSERT_EQ(label.heightForWidth(width), drawn * line) << c.text << " at width " << width;
        }
    }
}

TEST(LineClampedLabelTest, ANewTextOrFontIsMeasuredAnew)
{
    LineClampedLabel label(QStringLiteral("short"), 2);
    const int line = QFontMetrics(label.font()).lineSpacing();
    EXPECT_EQ(label.heightForWidth(200), line);
    label.setText(QStringLiteral("a much longer text that cannot stay on one line at this width"));
    EXPECT_EQ(label.heightForWidth(200), 2 * line);

    label.setText(QStringLiteral("medium length text"));
    // Measuring before the font changes matters, since a height remembered from here would make
    // the last check fail.
    const int oneLine = label.heightForWidth(200);
    EXPECT_EQ(oneLine, QFontMetrics(label.font()).lineSpacing());
    QFont big = label.font();
    big.setPointSize(big.pointSize() * 4);
    label.setFont(big);
    // The line spacing is taken from the enlarged font, because the earlier value no longer
    // applies. Four times the size makes the text wrap at the same width, up to the limit of two
    // lines.
    EXPECT_EQ(label.heightForWidth(200), 2 * QFontMetrics(big).lineSpacing());
}
