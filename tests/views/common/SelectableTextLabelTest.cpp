#include "views/common/SelectableTextLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A label placed at `width` and as tall as its text there.
void place(SelectableTextLabel& label, int width)
{
    label.resize(width, label.heightForWidth(width));
    label.show();
    QApplication::processEvents();
}

} // namespace

TEST(SelectableTextLabelTest, IsAsTallAsItsWrappedLinesAndBreaksAWordThatDoesNotFit)
{
    SelectableTextLabel label(QStringLiteral("one line"));
    const int line = QFontMetrics(label.font()).lineSpacing();
    EXPECT_EQ(label.heightForWidth(400), line);

    label.setText(QStringLiteral("first paragraph\nsecond paragraph"));
    EXPECT_EQ(label.heightForWidth(400), 2 * line);

    // A path longer than the width wraps inside itself instead of asking for more room.
    label.setText(QStringLiteral("/home/someone/projects/a/very/long/path/to/a/file/that/does/not/fit.txt"));
    EXPECT_GE(label.heightForWidth(80), 3 * line);
    EXPECT_LE(label.minimumSizeHint().width(), 40);

    // A new font measures anew.
    QFont big = label.font();
    big.setPointSize(big.pointSize() * 3);
    label.setText(QStringLiteral("short"));
    const int small = label.heightForWidth(400);
    label.setFont(big);
    EXPECT_GT(label.heightForWidth(400), small);
}

TEST(SelectableTextLabelTest, TheMouseSelectsAndTheKeyboardCopies)
{
    SelectableTextLabel label(QStringLiteral("alpha beta gamma"));
    place(label, 600);
    const QFontMetrics metrics(label.font());
    const int middle = metrics.lineSpacing() / 2;
    auto xAfter = [&metrics](const QString& prefix) { return metrics.horizontalAdvance(prefix); };

    // A drag from the start of "beta" to the end of it.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(xAfter(QStringLiteral("alpha ")) + 1, middle));
    QMouseEvent move(QEvent::MouseMove, QPointF(xAfter(QStringLiteral("alpha beta")), middle),
                     label.mapToGlobal(QPointF(xAfter(QStringLiteral("alpha beta")), middle)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &move);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(xAfter(QStringLiteral("alpha beta")), middle));
    EXPECT_EQ(label.selectedText(), QStringLiteral("beta"));

    QTest::keySequence(&label, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("beta"));

    // A double click takes the word under the pointer.
    QTest::mouseDClick(&label, Qt::LeftButton, {}, QPoint(xAfter(QStringLiteral("alpha beta ga")), middle));
    EXPECT_EQ(label.selectedText(), QStringLiteral("gamma"));

    QTest::keySequence(&label, QKeySequence::SelectAll);
    EXPECT_EQ(label.selectedText(), QStringLiteral("alpha beta gamma"));

    // A new text starts without a selection.
    label.setText(QStringLiteral("other"));
    EXPECT_TRUE(label.selectedText().isEmpty());
}
