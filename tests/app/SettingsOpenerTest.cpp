#include "support/TestHome.h"

#include "app/VirovedAruzazApp.h"
#include "platform/NotificationHub.h"
#include "views/settings/DuziveSettingsOpener.h"
#include "views/settings/StudioSettingsView.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <optional>

namespace {

using SettingsOpenerTest = TestHomeFixture;

const QString kOpenSettings = QString::fromLatin1(DuziveSettingsOpener::duziveOpenSettings);

// One way of asking for the window, from one state of it.
struct OpenerCase {
    const char* name;
    bool windowOpen;                      // shown on General before the request
    std::optional<QString> pendingBefore; // the pending key before the request
    std::function<void()> request;
    SettingsSection expectedSection;
    std::optional<QString> pendingAfter;
};

} // namespace

TEST_F(SettingsOpenerTest, TheOpenerAsAStateTable)
{
    const auto openAt = [](SettingsSection section) { return [section] { DuziveSettingsOpener::open(section); }; };
    const auto show = [] { DuziveSettingsOpener::showWindow(); };
    const auto post = [](const QVariantMap& info) { return [info] { NotificationHub::shared().post(kOpenSettings, info); }; };
    const OpenerCase cases[] = {
        {"closed, open at a section", false, std::nullopt, openAt(SettingsSection::vault), SettingsSection::vault, std::nullopt},
        {"closed, a stale valid key", false, "hooks", show, SettingsSection::hooks, std::nullopt},
        {"closed, a key naming nothing", false, "Hooks", show, SettingsSection::general, "Hooks"},
        {"closed, no key", false, std::nullopt, show, SettingsSection::general, std::nullopt},
        {"open, open at a section", true, std::nullopt, openAt(SettingsSection::tests), SettingsSection::tests, "tests"},
        {"open, a key naming nothing", true, "bogus", show, SettingsSection::general, "bogus"},
        {"open, notification at a section", true, std::nullopt, post({{"section", "rules"}}), SettingsSection::rules, std::nullopt},
        {"open, notification naming nothing", true, std::nullopt, post({{"section", "Rules"}}), SettingsSection::general, std::nullopt},
        {"open, notification without user info", true, std::nullopt, post({}), SettingsSection::general, std::nullopt},
        {"open, notification with a number", true, std::nullopt, post({{"section", 9}}), SettingsSection::general, std::nullopt},
    };
    for (const OpenerCase& c : cases) {
        SCOPED_TRACE(c.name);
        VirovedAruzazApp application([] { return false; });
        if (c.windowOpen) {
            DuziveSettingsOpener::pendingSection.remove();
            DuziveSettingsOpener::showWindow();
            ASSERT_NE(application.settingsWindow(), nullptr);
            ASSERT_EQ(application.settingsWindow()->section(), SettingsSection::general);
        }
        if (c.pendingBefore)
            DuziveSettingsOpener::pendingSection.set(*c.pendingBefore);
        else
            DuziveSettingsOpener::pendingSection.remove();
        c.request();
        if (application.settingsWindow() == nullptr) {
            ADD_FAILURE() << "no window";
            continue;
        }
        EXPECT_TRUE(application.settingsWindow()->isVisible());
        EXPECT_EQ(application.settingsWindow()->section(), c.expectedSection);
        EXPECT_EQ(DuziveSettingsOpener::pendingSection.stored(), c.pendingAfter);
    }
    DuziveSettingsOpener::pendingSection.remove();
}

TEST_F(SettingsOpenerTest, AnOpenWindowTakesTheKeptKeyWhenItNextComesOnScreen)
{
    VirovedAruzazApp application([] { return false; });
    DuziveSettingsOpener::showWindow();
    StudioSettingsView* window = application.settingsWindow();
    ASSERT_NE(window, nullptr);

    DuziveSettingsOpener::open(SettingsSection::tests);
    EXPECT_EQ(window->section(), SettingsSection::tests);
    EXPECT_EQ(DuziveSettingsOpener::pendingSection.value(), "tests");
    // The same window raised again: the request moves it, the key stays.
    window->setSection(SettingsSection::general);
    DuziveSettingsOpener::showWindow();
    EXPECT_EQ(application.settingsWindow(), window);
    EXPECT_EQ(window->section(), SettingsSection::general);

    window->hide();
    window->show();
    EXPECT_EQ(window->section(), SettingsSection::tests);
    EXPECT_FALSE(DuziveSettingsOpener::pendingSection.isSet());

    // Closed, the window goes; the next request builds a fresh one on General.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(application.settingsWindow(), nullptr);
    DuziveSettingsOpener::showWindow();
    ASSERT_NE(application.settingsWindow(), nullptr);
    EXPECT_EQ(application.settingsWindow()->section(), SettingsSection::general);
}

TEST_F(SettingsOpenerTest, WithoutTheApplicationARequestIsOnlyKeptAsPending)
{
    DuziveSettingsOpener::open(SettingsSection::rules);
    EXPECT_EQ(DuziveSettingsOpener::pendingSection.value(), "rules");
    DuziveSettingsOpener::pendingSection.remove();
}
