/*
 * Builds the settings pages over the fixture's preferences and model registry, operates their
 * controls, and checks that a change is stored at once and that other controls for the same value
 * follow. Stored values are read through storedDefaults() as well as through the live objects, so
 * a page that only updated its own widgets would fail. The install paths, rules folder, log list
 * and network diagnostic are tested through the same pages, with a fake opener and a scripted
 * model server in place of the desktop and the LAN host. Log, endpoints and install layout are
 * reached through static functions, so tests set or clear them before use.
 */
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioSettings.h"
#include "services/routing/ModelRegistry.h"
#include "services/account/DuziveServerStore.h"
#include "support/EventLoopWait.h"
#include "support/FakeOpeners.h"
#include "support/ScriptedModelServer.h"
#include "support/StudioStoresFixture.h"
#include "SplitInstallLayout.h"
#include "views/settings/AgentsSettingsPage.h"
#include "views/settings/AppearanceSettingsPage.h"
#include "views/settings/HooksSettingsPage.h"
#include "views/settings/NetworkSettingsPage.h"
#include "views/settings/SettingsConnectionTest.h"
#include "views/settings/SettingsStepper.h"
#include "views/settings/SettingsToggleRow.h"
#include "views/settings/StaticSettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

// Accepts page classes as well as the plain widgets made by StaticSettingsPages. Titles are
// compared exactly, and callers use the result without a null check, so the title they pass must
// be the one on the page. The template keyword is needed because the type of page depends on the
// parameter.
template <typename Page>
SettingsToggleRow* toggleRow(Page* page, const QString& title)
{
    for (SettingsToggleRow* row : page->template findChildren<SettingsToggleRow*>()) {
        if (row->title() == title)
            return row;
    }
    return nullptr;
}

// Gathers labels at every depth, one entry per label, so contains() on the result asks for a label
// whose whole text matches, not for a part of it.
QStringList labelTexts(const QWidget* page)
{
    QStringList texts;
    for (const QLabel* label : page->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

using SettingsPagesTest = StudioStoresFixture;

} // namespace

TEST_F(SettingsPagesTest, AFreshInstallShowsTheDocumentedDefaults)
{
    AgentsSettingsPage agents(prefs, registry);
    EXPECT_EQ(agents.findChild<QComboBox*>("QueueMessagesPicker")->currentText(), "Start multitasking (parallel jobs)");
    EXPECT_EQ(agents.findChild<QComboBox*>("RunModePicker")->currentText(), "Run Everything (auto tools)");

    AppearanceSettingsPage appearance(prefs);
    EXPECT_EQ(appearance.findChild<QComboBox*>("ThemePicker")->currentText(), "Dark");
    // The steppers are told apart by position alone: the first is the interface font size, which
    // the range test below confirms through prefs.uiFontSize(). Reordering them on the page breaks
    // both tests.
    const QList<SettingsStepper*> steppers = appearance.findChildren<SettingsStepper*>();
    ASSERT_EQ(steppers.size(), 2);
    EXPECT_EQ(steppers[0]->value(), 13);
    EXPECT_EQ(steppers[1]->value(), 12);
    // The slider counts in thousandths: 700 means 0.7, just as 250 is stored as 0.25 further down.
    EXPECT_EQ(appearance.densitySlider()->value(), 700);

    // Built with a null parent, so no other widget deletes it and the unique_ptr has to own it.
    std::unique_ptr<QWidget> worktrees(StaticSettingsPages::worktrees(prefs, nullptr));
    EXPECT_EQ(worktrees->findChild<SettingsStepper*>()->value(), 25);
}

TEST_F(SettingsPagesTest, DefaultModeSavesTheRegistryAndDimsUseAllModelsAtOnce)
{
    // Set before the page exists, so the full opacity checked next comes from the mode the page
    // read while it was built.
    registry.setAgentMode(AgentMode::max);
    AgentsSettingsPage page(prefs, registry);
    EXPECT_DOUBLE_EQ(page.useAllModelsOpacity(), 1.0);

    // Index 0 is fast and index 1 is max. The registry, the opacity and the stored text must all
    // have changed when this call returns, since no event loop runs in between.
    page.findChild<QComboBox*>("DefaultModePicker")->setCurrentIndex(0);
    EXPECT_EQ(registry.agentMode(), AgentMode::fast);
    EXPECT_DOUBLE_EQ(page.useAllModelsOpacity(), AgentsSettingsPage::kDimmedOpacity);
    EXPECT_EQ(ModelRegistry::storedAgentMode.value(*storedDefaults()), "fast");
    // The dimmed row still switches.
    const bool before = prefs.useAllModelsEnabled();
    page.useAllModelsRow()->toggle()->click();
    EXPECT_EQ(prefs.useAllModelsEnabled(), !before);

    // Changed elsewhere, the picker and the row follow.
    registry.setAgentMode(AgentMode::max);
    // Also checked without running events: the page has to react inside setAgentMode().
    EXPECT_EQ(page.findChild<QComboBox*>("DefaultModePicker")->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(page.useAllModelsOpacity(), 1.0);
}

TEST_F(SettingsPagesTest, EachControlWritesItsKeyAtOnceAndTwoControlsOfOneValueAgree)
{
    AgentsSettingsPage agents(prefs, registry);
    AppearanceSettingsPage appearance(prefs);
    std::unique_ptr<QWidget> tab(StaticSettingsPages::tab(prefs, nullptr));
    std::unique_ptr<QWidget> tools(StaticSettingsPages::tools(prefs, nullptr));
    std::unique_ptr<QWidget> indexing(StaticSettingsPages::indexing(prefs, nullptr));

    // A click only flips a switch, so the stored values expected below are the opposites of the
    // defaults: the completion sound starts off and becomes true, the other four start on and
    // become false.
    toggleRow(&agents, "Completion sound")->toggle()->click();
    toggleRow(tab.get(), "Tab Completion")->toggle()->click();
    toggleRow(tools.get(), "Browser Automation")->toggle()->click();
    toggleRow(tools.get(), "Hooks")->toggle()->click();
    toggleRow(indexing.get(), "Index New Folders")->toggle()->click();
    agents.findChild<QComboBox*>("RunModePicker")->setCurrentIndex(0);
    appearance.findChild<QComboBox*>("ThemePicker")->setCurrentIndex(1);
    appearance.densitySlider()->setValue(250);

    // Fetched after all the clicks and read by key, which also fixes the key names and the texts
    // kept for the pickers: "ask" for the first run mode, "light" for the second theme.
    const std::unique_ptr<UserDefaults> stored = storedDefaults();
    EXPECT_EQ(stored->boolValue("ws.completionSound"), true);
    EXPECT_EQ(stored->boolValue("ws.tabEnabled"), false);
    EXPECT_EQ(stored->boolValue("ws.browserAutoRun"), false);
    EXPECT_EQ(stored->boolValue("ws.hooksEnabled"), false);
    EXPECT_EQ(stored->boolValue("ws.autoIndexFolders"), false);
    EXPECT_EQ(stored->stringValue("ws.runMode"), "ask");
    EXPECT_EQ(stored->stringValue("ws.themeMode"), "light");
    // 250 / 1000 is 0.25, which a double holds exactly, so plain equality is reliable here.
    EXPECT_EQ(stored->doubleValue("ws.toolCallDensity"), 0.25);
    // The readers of the shared keys see the change without a restart.
    EXPECT_FALSE(StudioSettings::browserAutoRun.value());

    // The same preference on another page follows.
    EXPECT_TRUE(toggleRow(&agents, "Completion sound")->isChecked());
    // Changes the preference itself instead of a control, as another page would; the row on the
    // agents page must follow without a click.
    prefs.setCompletionSound(false);
    EXPECT_FALSE(toggleRow(&agents, "Completion sound")->isChecked());
}

TEST_F(SettingsPagesTest, SteppersKeepTheirRangeAndShowAStoredValueOutsideItUnchanged)
{
    // Lies above the stepper's upper limit of 20. Merely showing the page must not rewrite it.
    prefs.setUiFontSize(25);
    AppearanceSettingsPage appearance(prefs);
    SettingsStepper* ui = appearance.findChildren<SettingsStepper*>().first();
    EXPECT_EQ(ui->value(), 25);
    // A step up from beyond the limit does nothing: it neither raises 25 nor pulls it back to 20.
    ui->stepUp();
    EXPECT_EQ(prefs.uiFontSize(), 25);
    // The result is brought into the range, so 25 becomes 20 and not 24.
    ui->stepDown();
    EXPECT_EQ(prefs.uiFontSize(), 20);

    std::unique_ptr<QWidget> worktrees(StaticSettingsPages::worktrees(prefs, nullptr));
    SettingsStepper* max = worktrees->findChild<SettingsStepper*>();
    // Even at one per step, 75 steps lead from the default 25 to 100, and 99 lead from there down
    // to 1. With 120, both loops keep pushing against the limit, which must hold.
    for (int i = 0; i < 120; ++i)
        max->stepUp();
    EXPECT_EQ(prefs.maxWorktrees(), 100);
    for (int i = 0; i < 120; ++i)
        max->stepDown();
    EXPECT_EQ(prefs.maxWorktrees(), 1);
    EXPECT_EQ(storedDefaults()->integerValue("ws.maxWorktrees"), 1);
}

TEST_F(SettingsPagesTest, TheCloudAgentsPathsFollowTheLayout)
{
    // Drops a layout that another test may have left in the shared state, so the default paths
    // under the home folder show first. The reset at the end does the same for the tests that
    // follow.
    DuziveInstallLayout::resetForTesting();
    EXPECT_EQ(StaticSettingsPages::installRootLine(), "Install root: " + testHome.home() + "/DUZIVE");
    EXPECT_EQ(StaticSettingsPages::cloudTempLine(), "Cloud temp: " + testHome.home() + "/DUZIVE/Data/cloud-temp");

    // Program and data lie in unrelated folders here. A temp line derived from the install root
    // would pass with the default layout but fail with this one.
    const DuziveInstallLayout::Layout layout = splitInstallLayout(testHome.path("Apps/DUZIVE"), testHome.path("Elsewhere/Data"));
    ASSERT_TRUE(DuziveInstallLayout::save(layout));
    EXPECT_EQ(StaticSettingsPages::installRootLine(), "Install root: " + layout.installRoot);
    EXPECT_EQ(StaticSettingsPages::cloudTempLine(), "Cloud temp: " + layout.dataPath + "/cloud-temp");
    DuziveInstallLayout::resetForTesting();
}

TEST_F(SettingsPagesTest, OpenRulesFolderCreatesItAndOpensIt)
{
    FakeOpeners openers(testHome.path("openers"));
    const QString rules = testHome.home() + "/.derozu/rules";
    // The parent folder must be missing too, so that the click has to create both levels.
    ASSERT_FALSE(QFileInfo::exists(testHome.home() + "/.derozu"));
    std::unique_ptr<QWidget> page(StaticSettingsPages::rules(nullptr));
    page->findChild<QPushButton*>()->click();
    EXPECT_TRUE(QFileInfo(rules).isDir());
    // A recorded call is the program, a colon, and the argument closed by a bar, so an extra
    // argument or another program would show up.
    EXPECT_EQ(openers.calls(1), QStringList{"xdg-open: " + rules + "|"});
    // The folder exists by now; the button must still open it, which makes two recorded calls.
    page->findChild<QPushButton*>()->click();
    EXPECT_EQ(openers.calls(2).size(), 2);
}

TEST_F(SettingsPagesTest, TheHooksPageListsTheNewestFortyAndClears)
{
    StudioLog::clear();
    // Odd numbers are INFO and even ones WARN. The newest forty of 45 entries run from 45 down to
    // 6, hence "[INFO] entry 45" first and "[WARN] entry 6" last, while entries 1 to 5 drop out.
    for (int i = 1; i <= 45; ++i)
        StudioLog::append(i % 2 ? "INFO" : "WARN", QStringLiteral("entry %1").arg(i));
    HooksSettingsPage page;
    const QStringList lines = page.shownText().split('\n');
    ASSERT_EQ(lines.size(), 40);
    EXPECT_EQ(lines.first(), "[INFO] entry 45");
    EXPECT_EQ(lines.last(), "[WARN] entry 6");

    // Clears the log itself, not just the view, and the shown text is empty without waiting for
    // events.
    page.findChild<QPushButton*>()->click();
    EXPECT_TRUE(StudioLog::entries().isEmpty());
    EXPECT_EQ(page.shownText(), "");
}

TEST_F(SettingsPagesTest, EachDiagnosticLogsOnceAndTheLastResultStays)
{
    ScriptedModelServer lan(QStringLiteral("127.0.0.2"), QStringLiteral("qwen-test"));
    UserDefaults& d = UserDefaults::standard();
    d.setString(QLatin1String(AIClient::EndpointKeys::lanHost), lan.http().host());
    d.setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), lan.http().port());
    d.setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), 9);
    d.setString(QLatin1String(AIClient::EndpointKeys::publicChatBase), QStringLiteral("http://127.0.0.1:9"));
    d.setString(QLatin1String(AIClient::EndpointKeys::legacyGatewayBase), QStringLiteral("http://127.0.0.1:9/api/v1"));
    // Has to follow the address settings above and precede the page, whose "Required:" line
    // already shows those addresses when it is first read.
    AIClient::installPresetEndpoints();
    StudioLog::clear();

    DuziveServerStore servers;
    SettingsConnectionTest connection;
    NetworkSettingsPage page(prefs, registry, servers, connection);
    EXPECT_TRUE(page.resultLine()->isHidden());
    EXPECT_TRUE(labelTexts(&page).contains("Required: 127.0.0.2:" + QString::number(lan.http().port())
                                           + " (LAN), 127.0.0.1:9 (remote)"));

    // Both clicks come before the event loop runs, so the second one meets a diagnostic still
    // under way. The button stays enabled and both runs count.
    page.diagnosticButton()->click();
    page.diagnosticButton()->click();
    EXPECT_TRUE(page.diagnosticButton()->isEnabled());
    // running() falls to zero only when both have finished; waiting for the first result alone
    // could miss the second log line.
    EXPECT_TRUE(processEventsUntil([&] { return connection.running() == 0; }));
    const QString expected = "OK — LAN " + lan.http().baseUrl() + " (qwen-test)";
    EXPECT_EQ(page.resultLine()->text(), expected);
    EXPECT_FALSE(page.resultLine()->isHidden());
    // Counts only the diagnostic's own lines, since other code may write to the same log. Two
    // clicks must give two entries, neither merged nor doubled.
    int diagnostics = 0;
    for (const StudioLogEntry& entry : StudioLog::entries()) {
        if (entry.message.startsWith("Network diag: ")) {
            ++diagnostics;
            EXPECT_EQ(entry.level, "INFO");
            EXPECT_EQ(entry.message, "Network diag: " + expected);
        }
    }
    EXPECT_EQ(diagnostics, 2);

    // Nothing answers any more: the new line replaces the kept one.
    lan.http().setReply("GET", "/api/tags", FakeHttpServer::json("{}", 500));
    page.diagnosticButton()->click();
    EXPECT_TRUE(processEventsUntil([&] { return connection.running() == 0; }));
    // The fallback text also begins with "OK", so a check for that word alone could not tell it
    // from a working LAN server.
    EXPECT_NE(page.resultLine()->text(), expected);
    EXPECT_TRUE(page.resultLine()->text().startsWith("OK — local tools only"));
}

TEST_F(SettingsPagesTest, HttpCompatibilityIsStored)
{
    DuziveServerStore servers;
    SettingsConnectionTest connection;
    NetworkSettingsPage page(prefs, registry, servers, connection);
    QComboBox* compat = page.findChild<QComboBox*>("HttpCompatibilityPicker");
    // Index 0 is the default; index 1 is stored as the text "HTTP/1.1", not as a number.
    EXPECT_EQ(compat->currentText(), "HTTP/2");
    compat->setCurrentIndex(1);
    EXPECT_EQ(storedDefaults()->stringValue("ws.httpCompatMode"), "HTTP/1.1");
}
