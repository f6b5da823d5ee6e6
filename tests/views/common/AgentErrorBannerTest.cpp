/*
 * Checks a banner's look for each severity, its optional stop button and its growth with long
 * text. The style is read from a static function without building a widget, while the layout test
 * shows real banners in a narrow column, because wrapped height exists only once a width is given.
 */
#include "theme/StudioTheme.h"
#include "views/common/AgentErrorBanner.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(AgentErrorBanner, SeverityChoosesIconTintAndOutline)
{
    const auto status = AgentErrorBanner::style(AgentBannerSeverity::status);
    EXPECT_EQ(status.icon, QStringLiteral("clock.arrow.circlepath"));
    EXPECT_EQ(status.tint, StudioTheme::systemOrange());
    // Alpha is compared with a tolerance because QColor stores it as an integer fraction, which
    // cannot hold 0.10 exactly.
    EXPECT_NEAR(status.background.alphaF(), 0.10, 0.01);
    EXPECT_NEAR(status.border.alphaF(), 0.35, 0.01);
    EXPECT_DOUBLE_EQ(status.borderWidth, 1.0);

    const auto critical = AgentErrorBanner::style(AgentBannerSeverity::critical);
    EXPECT_EQ(critical.icon, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(critical.tint, StudioTheme::systemRed());
    EXPECT_NEAR(critical.background.alphaF(), 0.14, 0.01);
    EXPECT_NEAR(critical.border.alphaF(), 0.55, 0.01);
    EXPECT_DOUBLE_EQ(critical.borderWidth, 1.5);
}

TEST(AgentErrorBanner, StopAppearsOnlyWithAnActionAndCallsItOncePerPress)
{
    AgentErrorBanner quiet(QStringLiteral("Model slow"), QStringLiteral("Continuing with local tools"),
                           AgentBannerSeverity::status);
    EXPECT_EQ(quiet.stopButton(), nullptr);
    // Without an action no button is created at all, not merely a hidden one.
    EXPECT_TRUE(quiet.findChildren<QPushButton*>().isEmpty());

    int stops = 0;
    AgentErrorBanner stoppable(QStringLiteral("Build failed"), QStringLiteral("exit 65"), AgentBannerSeverity::critical,
                               [&] { ++stops; });
    ASSERT_NE(stoppable.stopButton(), nullptr);
    EXPECT_EQ(stoppable.stopButton()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(stoppable.titleLabel()->text(), QStringLiteral("Build failed"));
    stoppable.stopButton()->click();
    EXPECT_EQ(stops, 1);
    // The button stays usable after the first press, so the action must tolerate being called
    // again.
    stoppable.stopButton()->click();
    EXPECT_EQ(stops, 2);
}

TEST(AgentErrorBanner, ALongDetailGrowsTheBannerInsteadOfBeingCut)
{
    // Texts are shown literally, markup included.
    const QString shortDetail = QStringLiteral("<b>one</b> line");
    QStringList words;
    for (int i = 0; i < 200; ++i)
        words << QStringLiteral("word%1").arg(i);
    const QString longDetail = words.join(u' ') + QStringLiteral("\nlast line");

    // As in the chat panel: a column of the given width with room below.
    QWidget chat;
    auto* column = new QVBoxLayout(&chat);
    auto* small = new AgentErrorBanner(QStringLiteral("Error"), shortDetail, AgentBannerSeverity::critical);
    auto* tall = new AgentErrorBanner(QStringLiteral("Error"), longDetail, AgentBannerSeverity::critical);
    // Adding the banners to the layout makes the column's widget their parent, which deletes them
    // at the end of the test.
    column->addWidget(small);
    column->addWidget(tall);
    // The stretch absorbs the spare height of the 3000 pixel column, so each banner's height
    // reflects its own text.
    column->addStretch(1);
    chat.resize(320, 3000);
    chat.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(small->detailLabel()->text(), shortDetail);
    EXPECT_EQ(small->detailLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(tall->detailLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_GT(tall->height(), small->height() * 3);
    QLabel* detail = tall->detailLabel();
    // The label must be at least as tall as its text needs when wrapped at the actual width,
    // otherwise lines would be cut.
    EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
    EXPECT_LE(detail->geometry().bottom(), tall->height());
}
