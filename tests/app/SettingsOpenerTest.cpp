#include "support/TestHome.h"

#include "app/VirovedAruzazApp.h"
#include "views/settings/DuziveSettingsOpener.h"
#include "views/settings/StudioSettingsView.h"

#include <gtest/gtest.h>

namespace {

using SettingsOpenerTest = TestHomeFixture;

} // namespace

TEST_F(SettingsOpenerTest, TheApplicationOpensTheSettingsWindowAtTheAskedSection)
{
    {
        VirovedAruzazApp application([] { return false; });
        EXPECT_EQ(application.settingsWindow(), nullptr);

        DuziveSettingsOpener::open(QStringLiteral("tools"));
        ASSERT_NE(application.settingsWindow(), nullptr);
        EXPECT_TRUE(application.settingsWindow()->isVisible());
        EXPECT_EQ(application.settingsWindow()->section(), QStringLiteral("tools"));

        // The open window is raised and moves to the new section.
        StudioSettingsView* window = application.settingsWindow();
        DuziveSettingsOpener::open(QStringLiteral("rules"));
        EXPECT_EQ(application.settingsWindow(), window);
        EXPECT_EQ(window->section(), QStringLiteral("rules"));
    }
    // Once the application is gone a request is only logged.
    DuziveSettingsOpener::open(QStringLiteral("rules"));
}
