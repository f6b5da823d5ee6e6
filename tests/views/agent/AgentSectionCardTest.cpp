#include "views/agent/AgentSectionCard.h"

#include "theme/StudioTheme.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <memory>

namespace {

QLabel* sectionText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// Two cards stacked in a column, as the status column shows them: one without an icon
// or accessory and a short content, one with both and a taller content.
class AgentSectionCardTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> column = std::make_unique<QWidget>();
    AgentSectionCard* plain = nullptr;
    AgentSectionCard* decorated = nullptr;

    void SetUp() override
    {
        column->setAutoFillBackground(true);
        QPalette palette = column->palette();
        palette.setColor(QPalette::Window, StudioTheme::sidebar());
        column->setPalette(palette);
        auto* stack = new QVBoxLayout(column.get());
        stack->setContentsMargins(10, 10, 10, 10);
        stack->setSpacing(10);

        plain = new AgentSectionCard(QStringLiteral("Plans & thoughts"), std::nullopt, StudioTheme::accent(),
                                     sectionText(QStringLiteral("Nothing yet")));
        decorated = new AgentSectionCard(
            QStringLiteral("To-do"), QStringLiteral("checklist"), StudioTheme::systemOrange(), new QLabel("3"),
            sectionText(QStringLiteral("Write the tests\nFix the build\nShip the release notes")));
        stack->addWidget(plain);
        stack->addWidget(decorated);
        stack->addStretch(1);
        column->resize(380, 320);
        column->show();
        QCoreApplication::processEvents();
    }

    // The card's pixels out of the grabbed column.
    QImage cardImage(const QImage& shot, const AgentSectionCard* card) const
    {
        return shot.copy(card->geometry());
    }
};

TEST_F(AgentSectionCardTest, TitleStartsAfterTheIconBoxOnlyWithAnIcon)
{
    const int pad = AgentSectionCard::padding;
    EXPECT_EQ(plain->iconLabel(), nullptr);
    EXPECT_EQ(plain->titleLabel()->x(), pad);
    EXPECT_EQ(plain->trailing(), nullptr);

    ASSERT_NE(decorated->iconLabel(), nullptr);
    EXPECT_EQ(decorated->iconLabel()->x(), pad);
    EXPECT_EQ(decorated->iconLabel()->width(), 16);
    EXPECT_EQ(decorated->titleLabel()->x(), pad + 16 + 8);
    // The accessory closes the header at the trailing padding.
    EXPECT_EQ(decorated->trailing()->geometry().right() + 1, decorated->width() - pad);
    EXPECT_GE(decorated->trailing()->x() - decorated->titleLabel()->geometry().right() - 1, 8);

    for (const AgentSectionCard* card : {plain, decorated}) {
        EXPECT_EQ(card->width(), column->width() - 20) << "full width";
        EXPECT_EQ(card->content()->x(), pad);
        // The header row starts at the top padding; the content follows it 10 below.
        QRect header = card->titleLabel()->geometry();
        for (QWidget* part : {static_cast<QWidget*>(card->iconLabel()), card->trailing()}) {
            if (part)
                header |= part->geometry();
        }
        EXPECT_EQ(header.top(), pad);
        EXPECT_EQ(card->content()->y(), header.bottom() + 1 + 10);
        EXPECT_EQ(card->content()->geometry().bottom() + 1, card->height() - pad);
    }
}

TEST_F(AgentSectionCardTest, NarrowContentKeepsToTheLeadingEdgeOfAFullWidthCard)
{
    auto* badge = new QLabel(QStringLiteral("idle"));
    badge->setFixedWidth(40);
    AgentSectionCard card(QStringLiteral("Workers"), std::nullopt, StudioTheme::accent(), badge);
    column->layout()->addWidget(&card);
    QCoreApplication::processEvents();
    column->layout()->activate();
    EXPECT_EQ(card.width(), column->width() - 20);
    EXPECT_EQ(badge->x(), AgentSectionCard::padding);
    column->layout()->removeWidget(&card);
}

TEST_F(AgentSectionCardTest, StackedCardsShareTheirPaddingCornersAndOutline)
{
    const QImage shot = column->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (const QByteArray dir = qgetenv("DUZIVE_SHOT_DIR"); !dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath("section-cards.png"));
    const QImage a = cardImage(shot, plain);
    const QImage b = cardImage(shot, decorated);
    ASSERT_EQ(a.width(), b.width());
    ASSERT_NE(a.height(), b.height()) << "the contents differ, so must the heights";

    const int pad = AgentSectionCard::padding;
    const int w = a.width();
    // Each corner square, as wide as the radius, is the same in both cards.
    for (const bool bottom : {false, true}) {
        for (const bool right : {false, true}) {
            for (int dy = 0; dy < pad; ++dy) {
                for (int dx = 0; dx < pad; ++dx) {
                    const int x = right ? w - 1 - dx : dx;
                    ASSERT_EQ(a.pixel(x, bottom ? a.height() - 1 - dy : dy), b.pixel(x, bottom ? b.height() - 1 - dy : dy))
                        << "corner " << bottom << right << " at " << dx << "," << dy;
                }
            }
        }
    }
    // Rounded: the very corner shows the column, not the card.
    EXPECT_EQ(a.pixel(0, 0), StudioTheme::sidebar().rgb());
    // The outline along the middle of each edge is one colour in both cards.
    EXPECT_EQ(a.pixel(0, a.height() / 2), b.pixel(0, b.height() / 2));
    EXPECT_EQ(a.pixel(w / 2, 0), b.pixel(w / 2, 0));
    EXPECT_NE(a.pixel(0, a.height() / 2), StudioTheme::panel().rgb());
    // The padding is the plain panel colour on every side: nothing drawn in it.
    const QRgb panel = StudioTheme::panel().rgb();
    for (const QImage* card : {&a, &b}) {
        for (int x = pad; x < w - pad; ++x) {
            for (int y = 1; y < pad; ++y) {
                ASSERT_EQ(card->pixel(x, y), panel) << "top " << x << "," << y;
                ASSERT_EQ(card->pixel(x, card->height() - 1 - y), panel) << "bottom " << x << "," << y;
            }
        }
        for (int y = pad; y < card->height() - pad; ++y) {
            for (int x = 1; x < pad; ++x) {
                ASSERT_EQ(card->pixel(x, y), panel) << "left " << x << "," << y;
                ASSERT_EQ(card->pixel(w - 1 - x, y), panel) << "right " << x << "," << y;
            }
        }
    }
}

} // namespace
