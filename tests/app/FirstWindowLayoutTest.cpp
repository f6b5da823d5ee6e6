/*
 * Lays out the main window and the settings window for real, then checks that they fit the screens
 * in the table and that TextClipping reports no cut-off text. The fixture first waits for the
 * account store to settle and resets the shared preferences, because panel widths and visibility
 * come from there and would otherwise carry over from another test. Each test then sets a size or
 * preference, lets the event loop run so the layout takes effect, and only then measures.
 */
#include "app/MainWindow.h"
#include "app/WindowPlacement.h"
#include "services/account/DuziveServerStore.h"
#include "services/account/StudioAccountStore.h"
#include "support/StudioStoresFixture.h"
#include "support/TextClipping.h"
#include "views/settings/StudioSettingsView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace {

struct ScreenCase {
    const char* name;
    QRect available;
};

// The free areas of the screens the window must fit: a bare 1280x720 and a full-HD
// screen under a 32-pixel top bar.
const ScreenCase kScreens[] = {
    {"1280x720", QRect(0, 0, 1280, 720)},
    {"1920x1080 under a top bar", QRect(0, 32, 1920, 1048)},
};

// The main window over the test's stores, with the workspace as its root.
class FirstWindowLayoutTest : public StudioStoresFixture {
protected:
    void SetUp() override
    {
        qputenv("DUZIVE_SKIP_INSTALL_GATE", "1");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no window is built over
        // an account that is still restoring after 10 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !account.isRestoring(); }, 10000));
        // The window's workspace view reads the shared preferences: start them fresh.
        StudioPreferences& shared = StudioPreferences::shared();
        shared.setSidebarWidth(260);
        shared.setAgentPanelWidth(1100);
        shared.setAgentPanelHidden(false);
        shared.setCenterOutputPanelVisible(true);
        shared.setCenterOutputPanelHeight(180);
    }
    void TearDown() override
    {
        qunsetenv("DUZIVE_SKIP_INSTALL_GATE");
        // Runs before the fixture's members are destroyed, so file writes still under way end
        // while the store exists.
        account.waitForFileWrites();
    }

    // Puts each finding on its own line, so a failed comparison prints what was clipped and not
    // just that something was.
    static std::string joined(const QStringList& findings) { return findings.join(QLatin1Char('\n')).toStdString(); }

    DuziveServerStore servers;
    // Takes `servers` by name, so it must stay declared after it: members are built in declaration
    // order and destroyed in reverse.
    StudioAccountStore account{servers};
};

} // namespace

TEST_F(FirstWindowLayoutTest, TheFirstWindowFitsTheScreenAndShowsAllItsText)
{
    MainWindow window(workspace, engine, registry, account, {});
    ASSERT_EQ(window.root(), RootChoice::Root::mainWorkspace);
    for (const ScreenCase& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        window.placeFirst(screen.available);
        window.show();
        QCoreApplication::processEvents();
        // The whole rectangle must lie inside: on the second screen y is at least 32 and the
        // bottom edge stays within 32 + 1048 = 1080.
        EXPECT_TRUE(screen.available.contains(window.geometry())) << window.geometry().x() << ","
                                                                  << window.geometry().y() << " "
                                                                  << window.width() << "x" << window.height();
        EXPECT_EQ(joined(TextClipping::findings(&window)), "");
    }
}

TEST_F(FirstWindowLayoutTest, AtItsMinimumSizeTheWindowStillShowsAllItsText)
{
    MainWindow window(workspace, engine, registry, account, {});
    window.show();
    const struct {
        const char* name;
        double sidebarWidth;
        bool agentHidden;
    } cases[] = {{"default sidebar", 260, false}, {"widest sidebar", 420, false}, {"agent column hidden", 420, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StudioPreferences::shared().setSidebarWidth(c.sidebarWidth);
        StudioPreferences::shared().setAgentPanelHidden(c.agentHidden);
        // The window keeps its minimum whatever it is asked.
        window.resize(1, 1);
        QCoreApplication::processEvents();
        // The bounds are shares of the small screen: 1280 * 0.92 = 1177.6 allows a width up to
        // 1177, and 720 * 0.88 = 633.6 a height up to 633.
        EXPECT_LE(window.width(), 1280 * 0.92);
        EXPECT_LE(window.height(), 720 * 0.88);
        EXPECT_EQ(joined(TextClipping::findings(&window)), "");
    }
}

TEST_F(FirstWindowLayoutTest, TheSettingsWindowShowsAllItsTextAndFitsTheSmallScreen)
{
    StudioSettingsView settings(registry);
    settings.show();
    QCoreApplication::processEvents();
    // Measured at the size the window takes by itself, before the loop below imposes one.
    EXPECT_LE(settings.width(), WindowPlacement::workingSize(kScreens[0].available).width());
    EXPECT_LE(settings.height(), WindowPlacement::workingSize(kScreens[0].available).height());
    EXPECT_EQ(joined(TextClipping::findings(&settings)), "");
    for (const ScreenCase& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        settings.resize(WindowPlacement::workingSize(screen.available));
        QCoreApplication::processEvents();
        EXPECT_EQ(joined(TextClipping::findings(&settings)), "");
    }
}
