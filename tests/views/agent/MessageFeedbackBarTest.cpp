/*
 * Checks that a reply's thumbs show the rating stored for its id and that clicks write that rating
 * back. Bars hold no rating apart from the engine's live state: the tests seed or click, then read
 * both the stored hash and the symbol and tint that the buttons expose as properties. Several bars
 * share one engine, which shows that ratings are kept per reply and that two bars for the same
 * reply stay in step.
 */
#include "views/agent/MessageFeedbackBar.h"
#include "views/agent/MessageFeedbackBarModel.h"

#include "services/engine/AgentEngine.h"
#include "support/TestHome.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QPainter>
#include <QTest>
#include "support/LiveStateSeed.h"

namespace {

// Reads the symbol name from a dynamic property. A button without that property yields an empty
// string, which fails the comparisons below.
QString symbolOf(const QAbstractButton* button)
{
    return button->property("symbol").toString();
}

// Without a tint property this yields an invalid colour, which equals none of the theme colours.
QColor tintOf(const QAbstractButton* button)
{
    return button->property("tint").value<QColor>();
}

TEST(MessageFeedbackBarModelTest, OnlyOneAndMinusOneCountAsRatings)
{
    namespace Model = MessageFeedbackBarModel;
    // Every case looks up this one id, and its stored value is the thing that varies.
    const QUuid id = QUuid::createUuid();
    const struct {
        std::optional<qint64> stored;
        Model::Rating rating;
    } cases[] = {{std::nullopt, Model::Rating::none}, {1, Model::Rating::up},  {-1, Model::Rating::down},
                 {0, Model::Rating::none},            {2, Model::Rating::none}, {-2, Model::Rating::none}};
    for (const auto& c : cases) {
        // The entry for another reply is rated up in every case, so a lookup that ignored the id
        // would show up as a wrong rating in the unrated cases.
        QHash<QUuid, qint64> feedback{{QUuid::createUuid(), 1}};
        if (c.stored)
            feedback.insert(id, *c.stored);
        // The 99 is a mere label in the failure text for the case with nothing stored.
        EXPECT_EQ(Model::ratingOf(feedback, id), c.rating) << (c.stored ? *c.stored : 99);
    }
    EXPECT_EQ(Model::thumbsUp(Model::Rating::up).symbol, QStringLiteral("hand.thumbsup.fill"));
    EXPECT_EQ(Model::thumbsUp(Model::Rating::down).symbol, QStringLiteral("hand.thumbsup"));
    EXPECT_EQ(Model::thumbsDown(Model::Rating::down).color, StudioTheme::systemRed());
    EXPECT_EQ(Model::thumbsDown(Model::Rating::none).color, StudioTheme::muted());
}

// The engine is a member, so each test starts with one of its own and no rating carries over from
// the test before.
class MessageFeedbackBarTest : public TestHomeFixture {
protected:
    AgentEngine engine;
};

TEST_F(MessageFeedbackBarTest, StoredValuesOtherThanARatingShowUnrated)
{
    const QUuid id = QUuid::createUuid();
    // Neither 0 nor 2 is a rating, so both thumbs have to appear unfilled and muted, just as with
    // no entry.
    for (qint64 stored : {0, 2}) {
        // Seeded before the bar is built, so this covers the first drawing and not an update.
        LiveStateSeed(engine.live()).setMessageFeedback({{id, stored}});
        MessageFeedbackBar bar(engine.live(), engine.chatPanel(), id);
        EXPECT_EQ(symbolOf(bar.thumbsUpButton()), QStringLiteral("hand.thumbsup")) << stored;
        EXPECT_EQ(symbolOf(bar.thumbsDownButton()), QStringLiteral("hand.thumbsdown")) << stored;
        EXPECT_EQ(tintOf(bar.thumbsUpButton()), StudioTheme::muted());
        EXPECT_EQ(tintOf(bar.thumbsDownButton()), StudioTheme::muted());
    }
}

TEST_F(MessageFeedbackBarTest, ClicksWriteTheirValueAndTwoBarsKeepTheirOwnRatings)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    MessageFeedbackBar a(engine.live(), engine.chatPanel(), first);
    MessageFeedbackBar b(engine.live(), engine.chatPanel(), second);
    MessageFeedbackBar again(engine.live(), engine.chatPanel(), first); // the same reply drawn a second time
    a.show();
    b.show();

    // The same thumb is clicked twice and the stored value is still 1 below, so a repeated click
    // keeps the rating and doesn't clear it.
    QTest::mouseClick(a.thumbsUpButton(), Qt::LeftButton);
    QTest::mouseClick(a.thumbsUpButton(), Qt::LeftButton);
    QTest::mouseClick(b.thumbsDownButton(), Qt::LeftButton);
    EXPECT_EQ(engine.live().messageFeedback(), (QHash<QUuid, qint64>{{first, 1}, {second, -1}}));
    EXPECT_EQ(symbolOf(a.thumbsUpButton()), QStringLiteral("hand.thumbsup.fill"));
    EXPECT_EQ(tintOf(a.thumbsUpButton()), StudioTheme::systemGreen());
    EXPECT_EQ(symbolOf(a.thumbsDownButton()), QStringLiteral("hand.thumbsdown"));
    EXPECT_EQ(symbolOf(b.thumbsUpButton()), QStringLiteral("hand.thumbsup"));
    EXPECT_EQ(symbolOf(b.thumbsDownButton()), QStringLiteral("hand.thumbsdown.fill"));
    EXPECT_EQ(tintOf(b.thumbsDownButton()), StudioTheme::systemRed());
    // This bar was neither clicked nor shown. It can have the filled symbol just because it
    // follows the stored value of the reply it shares with the first bar.
    EXPECT_EQ(symbolOf(again.thumbsUpButton()), QStringLiteral("hand.thumbsup.fill"));

    // The other thumb replaces the rating; the second reply keeps its own.
    QTest::mouseClick(a.thumbsDownButton(), Qt::LeftButton);
    // Both replies now hold -1, the first by this click and the second from before.
    EXPECT_EQ(engine.live().messageFeedback().value(first), -1);
    EXPECT_EQ(engine.live().messageFeedback().value(second), -1);
    EXPECT_EQ(symbolOf(a.thumbsUpButton()), QStringLiteral("hand.thumbsup"));
    EXPECT_EQ(tintOf(a.thumbsUpButton()), StudioTheme::muted());
    EXPECT_EQ(symbolOf(a.thumbsDownButton()), QStringLiteral("hand.thumbsdown.fill"));
    EXPECT_EQ(symbolOf(again.thumbsDownButton()), QStringLiteral("hand.thumbsdown.fill"));

    // Pictures are written when the variable is set; otherwise the test ends with the checks
    // above.
    if (const QByteArray dir = qgetenv("DUZIVE_SHOT_DIR"); !dir.isEmpty()) {
        b.resize(200, b.sizeHint().height());
        b.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("feedback.png"));
        // The four symbols large, side by side, to judge their shapes.
        QImage sheet(4 * 72, 72, QImage::Format_ARGB32);
        sheet.fill(StudioTheme::bg());
        QPainter painter(&sheet);
        // Each symbol is 64 wide in a cell of 72, with 4 free on either side. The left edges fall
        // at 4, 76, 148 and 220, so the last symbol ends at 284 of 288.
        int x = 4;
        for (const QString symbol : {"hand.thumbsup", "hand.thumbsup.fill", "hand.thumbsdown", "hand.thumbsdown.fill"}) {
            painter.drawPixmap(x, 4, StudioIcons::pixmap(symbol, Qt::white, 64));
            x += 72;
        }
        // Painting has to end before the image is saved, while the painter object itself is still
        // in scope.
        painter.end();
        sheet.save(QDir(QString::fromLocal8Bit(dir)).filePath("thumbs.png"));
    }
}

} // namespace
