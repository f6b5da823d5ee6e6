/*
 * Drives the code block and the log block of a chat reply through their own buttons and reads back
 * labels, visibility, clipboard and scroll position. The code block's title, line count and
 * preview come from static functions, which are tested first on plain strings. The widget tests
 * then show a block, let the event loop catch up and fold or unfold it. Scroll positions are
 * awaited rather than read at once, since they settle only after layout.
 */
#include "support/EventLoopWait.h"
#include "theme/StudioTheme.h"
#include "views/chat/CollapsibleCodeBlock.h"
#include "views/chat/CollapsibleLogBlock.h"
#include "views/common/SelectableTextView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Delivering one event can post another, as showing a widget leads to layout and then paint, so a
// single pass may stop halfway.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// No newline follows the last line, so the text holds exactly `count` lines; a count of 0 gives an
// empty string.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QString("line %1").arg(i));
    return lines.join(u'\n');
}

TEST(CollapsibleCodeBlock, DerivedTexts)
{
    using Block = CollapsibleCodeBlock;
    // The two lengths straddle the title's limit: 43 characters are cut to 42 plus an ellipsis,
    // while 42 pass unchanged. The newline put before the long line shows that the title skips
    // empty lines.
    const QString line43(43, u'x');
    const QString line42(42, u'y');
    EXPECT_EQ(Block::headerTitle("", "\n" + line43 + "\nmore"), QString(42, u'x') + "…");
    EXPECT_EQ(Block::headerTitle("", line42), line42);
    EXPECT_EQ(Block::headerTitle("swift", line43), "swift");
    EXPECT_EQ(Block::headerTitle("", ""), "Code");
    EXPECT_EQ(Block::headerTitle("", "\n\n\n"), "Code");

    // Only lines with characters count, so "a\n\nb" gives 2, yet a line of nothing but spaces
    // still counts.
    EXPECT_EQ(Block::lineCount(""), 0);
    EXPECT_EQ(Block::lineCount("\n\n\n"), 0);
    EXPECT_EQ(Block::lineCount("a\n\nb"), 2);
    EXPECT_EQ(Block::lineCount("   "), 1);
    EXPECT_EQ(Block::lineCount("a\r\nb"), 1); // "\r\n" ends no line

    // The preview has its own limit of 72 characters. With no line to show it returns its input
    // unchanged, where the title falls back to "Code".
    EXPECT_EQ(Block::previewLine(QString(100, u'z')), QString(72, u'z') + "…");
    EXPECT_EQ(Block::previewLine("\n\nfirst\nsecond"), "first");
    EXPECT_EQ(Block::previewLine("\n\n"), "\n\n");
}

TEST(CollapsibleCodeBlock, FoldsCopiesAndCounts)
{
    // The indent and the final newline matter here: the title keeps the indent, the count ignores
    // the empty tail, and the copy must return both.
    const QString code = "  let x = 1\n";
    CollapsibleCodeBlock block("", code, false);
    block.show();
    settle();
    EXPECT_EQ(block.titleLabel()->text(), "  let x = 1");
    EXPECT_EQ(block.countLabel()->text(), "1 lines");
    EXPECT_EQ(block.copyButton()->toolTip(), "Copy code to clipboard");
    EXPECT_TRUE(block.previewLabel()->isVisible());
    EXPECT_FALSE(block.codeView()->isVisible());

    block.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), code);

    block.foldButton()->click();
    EXPECT_TRUE(block.isExpanded());
    EXPECT_FALSE(block.previewLabel()->isVisible());
    EXPECT_TRUE(block.codeView()->isVisible());
    // Without other text on the clipboard, the result of the first click would satisfy the second
    // check.
    QApplication::clipboard()->setText("other");
    block.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), code);
}

TEST(CollapsibleCodeBlock, UnfoldedCodeKeepsItsEndInView)
{
    CollapsibleCodeBlock block("txt", numberedLines(200), false);
    block.resize(500, 100);
    block.show();
    settle();
    block.toggle();
    QScrollBar* bar = block.codeView()->verticalScrollBar();
    // Before layout both values can be 0 and therefore equal, so the wait also requires a real
    // scroll range.
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    EXPECT_LE(block.codeView()->height(), 520);

    // The old range lets the next wait tell the new content from the state before it, which was
    // already at its end.
    const int before = bar->maximum();
    block.setContent(numberedLines(260));
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > before && bar->value() == bar->maximum(); }));

    // Made unfolded: its first showing shows the end too.
    CollapsibleCodeBlock open("txt", numberedLines(200), true);
    open.show();
    QScrollBar* openBar = open.codeView()->verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] { return openBar->maximum() > 0 && openBar->value() == openBar->maximum(); }));
}

TEST(CollapsibleLogBlock, FoldedShowsOnlyItsHeader)
{
    const QColor green = StudioTheme::systemGreen();
    CollapsibleLogBlock block("Terminal output", "a\nb\nc\nd", "terminal", green, false);
    block.show();
    settle();
    EXPECT_EQ(block.titleLabel()->text(), "Terminal output");
    EXPECT_TRUE(block.copyButton()->toolTip().isEmpty());
    EXPECT_FALSE(block.logView()->isVisible());
    // Measured while folded, as the baseline that the unfolded height must exceed.
    const int folded = block.sizeHint().height();

    block.foldButton()->click();
    EXPECT_TRUE(block.logView()->isVisible());
    EXPECT_EQ(block.logView()->content(), "a\nb\nc\nd");
    EXPECT_GT(block.heightForWidth(400), folded);

    block.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "a\nb\nc\nd");
}

// A reply may carry long logs folded: a folded block lays out none of its text, and the
// first unfolding shows all of it.
TEST(CollapsibleLogBlock, FoldedLogIsMadeWhenFirstUnfoldedAndShowsItWhole)
{
    const QString log = numberedLines(6000);
    CollapsibleLogBlock block("Terminal output", log, "terminal", StudioTheme::systemGreen(), false);
    block.show();
    settle();
    // The child is searched for directly because logView() can be called on a folded block too, so
    // it would not tell whether the view had been made.
    EXPECT_EQ(block.findChild<SelectableTextView*>(), nullptr);

    block.foldButton()->click();
    settle();
    ASSERT_NE(block.findChild<SelectableTextView*>(), nullptr);
    EXPECT_TRUE(block.logView()->isVisible());
    EXPECT_EQ(block.logView()->content(), log);

    block.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), log);
}

} // namespace
