#include "views/ChatPanelTestFixture.h"

#include "support/TextClipping.h"
#include "views/workspace/CenterPlaceholderView.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

class WelcomePageTest : public StudioStoresFixture {};

} // namespace

// The chat panel at the widths the main window gives it: its minimum (a 1280x720 screen's
// first window), the default window of a 1600x1000 screen, a full-HD screen's first window
// and a wide one.
TEST_F(ChatPanelTest, ShowsAllItsTextAtTheWidthsTheWindowGivesIt)
{
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("Waiting for the model to answer the first step of the plan, "
                                                                  "then the build runs and its log shows on the left"));
    const struct {
        const char* name;
        QSize size;
    } cases[] = {{"minimum", QSize(520, 420)},
                 {"1472x880", QSize(636, 760)},
                 {"1920x1080", QSize(890, 880)},
                 {"wide", QSize(1100, 900)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentCenterView& view = showPanel(c.size.width(), c.size.height());
        EXPECT_EQ(TextClipping::findings(&view).join('\n').toStdString(), "");
    }
}

TEST_F(WelcomePageTest, WrapsItsButtonsAndTextInANarrowColumn)
{
    CenterPlaceholderView page(workspace);
    for (const int width : {220, 480, 1200}) {
        SCOPED_TRACE(width);
        page.resize(width, 420);
        page.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(TextClipping::findings(&page).join('\n').toStdString(), "");
        // Every button keeps the room its text asks for.
        for (const QPushButton* button : page.buttons())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
}
