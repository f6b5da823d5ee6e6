/*
 * Drives the model picker through its own switches, rows, search field and button, then checks
 * what each action leaves in the registry, the preferences and the widgets. The fixture builds a
 * new picker for each test with known servers, profiles and active profile. Tests go through
 * open() or click the button before they use the popover, which exists only from the first opening
 * on. Settings are read from two stores, the standard defaults and a file given to the picker
 * alone, so a test can tell where a value was written. One test at the end needs no fixture: it
 * hands a bare popover its state directly.
 */
#include "routing/RoutingServers.h"

#include "services/foundation/StudioPreferences.h"
#include "services/foundation/StudioSettings.h"
#include "theme/StudioTheme.h"
#include "support/TestClock.h"
#include "services/routing/AnsweringModel.h"
#include "views/chat/ModelPickerMenu.h"
#include "views/chat/ModelPickerPopover.h"
#include "views/chat/ModelPickerRow.h"
#include "views/chat/ModelPickerToggle.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The registry holds two coding-team presets and two profiles of the user's. With the
// gateway and Ollama down only the Anthropic profile with a key is online.
class ModelPickerMenuTest : public RoutingServersFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the lines below use the servers and the registry that this class
        // inherits from it.
        RoutingServersFixture::SetUp();
        setGateway(false);
        setOllama(std::nullopt);
        claude.apiKey = QStringLiteral("sk-ant");
        // The search test types this tag in lower case. No profile name contains it, so a hit can
        // come only from the tag.
        claude.qualityTag = QStringLiteral("Frontier");
        // This order is also the order in which the rows are expected whenever the full list is
        // shown.
        registry->setProfiles({fast, opus, claude, llama});
        // The active profile is deliberately not the fast preset. MAX Mode sends requests to the
        // fast one, so titles and captions can be checked for naming the right one of the two.
        registry->setActiveProfileID(opus.id);
        prefs = std::make_unique<StudioPreferences>(UserDefaults::standard());
        // A file apart from the standard defaults: a value found here was written by the picker,
        // not by a test calling a setter on prefs.
        pickerDefaults = std::make_unique<UserDefaults>(testHome.path("picker-defaults.json"));
        picker = std::make_unique<ModelPickerMenu>(*registry, *cache, *prefs, *pickerDefaults);
        picker->show();
    }

    void TearDown() override
    {
        // The refresh the first showing started must end before its servers and cache go.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !cache->isRefreshing(); }, 10000));
        // The picker was built on the registry and cache of the base. Left to the destructor, it
        // would still be alive while the base tears down.
        picker.reset();
        RoutingServersFixture::TearDown();
    }

    // Opens the menu and returns its popover once no refresh is running, so that the rows show
    // settled results. The checks are EXPECT and not ASSERT because GoogleTest's ASSERT macros
    // can't be used in a function that returns a value; a failure here is recorded and the test
    // goes on.
    ModelPickerPopover& open()
    {
        picker->setMenuOpen(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !cache->isRefreshing(); }, 10000));
        EXPECT_TRUE(picker->popover()->isVisible());
        return *picker->popover();
    }

    // Searches only the rows the popover lists now, so a profile left out by the search text or by
    // "Use All Models" gives null. With equal names the first row wins.
    ModelPickerRow* rowNamed(const QString& name) const
    {
        for (ModelPickerRow* row : picker->popover()->rows()) {
            if (row->row().profile.name == name)
                return row;
        }
        return nullptr;
    }

    // Keeps the order of the popover, so comparing with a list checks order as well as membership.
    QStringList rowNames() const
    {
        QStringList names;
        for (ModelPickerRow* row : picker->popover()->rows())
            names << row->row().profile.name;
        return names;
    }

    // One second beyond the limit, so a result fetched just before is certainly too old to be used
    // again. Only the test clock moves; nothing waits.
    void pastTheReuseTime() { time.clock().advance(std::chrono::seconds(ModelAvailabilityCache::kReuseSeconds + 1)); }

    // Keeps "never written" apart from "written as false": an empty optional is not equal to
    // false, so a check against false fails if nothing was stored.
    static std::optional<bool> stored(const Setting<bool>& setting, const UserDefaults& defaults)
    {
        return setting.stored(defaults);
    }

    TestClock::Scope time;
    // The expectations take ids and names from these same four objects, so a changed preset name
    // needs no change in the tests.
    ModelProfile fast = ModelProfile::composerFast();
    ModelProfile opus = ModelProfile::opus48();
    ModelProfile claude = profileOf("Claude", AIProviderKind::anthropic, "claude");
    ModelProfile llama = profileOf("Local Llama", AIProviderKind::ollama, "llama3");
    std::unique_ptr<StudioPreferences> prefs;
    std::unique_ptr<UserDefaults> pickerDefaults;
    // Declared after the preferences and defaults it was given, so it is destroyed before them
    // even if TearDown did not reset it.
    std::unique_ptr<ModelPickerMenu> picker;
};

} // namespace

TEST_F(ModelPickerMenuTest, MaxModeSwitchWritesModeAndPreferences)
{
    ModelPickerPopover& popover = open();
    // "Use All Models" starts on and strict obedience off, so that the first click has something
    // to clear and the second something to set.
    prefs->setUseAllModelsEnabled(true);
    prefs->setStrictObedience(false);

    // Off: the fast mode, saved; super max and "Use All Models" off.
    ASSERT_TRUE(popover.maxSwitch()->isChecked());
    popover.maxSwitch()->click();
    EXPECT_EQ(registry->agentMode(), AgentMode::fast);
    EXPECT_EQ(ModelRegistry::storedAgentMode.stored(), QStringLiteral("fast"));
    EXPECT_FALSE(prefs->superMaxEnabled());
    EXPECT_FALSE(prefs->useAllModelsEnabled());
    EXPECT_FALSE(popover.maxSwitch()->isChecked());
    EXPECT_FALSE(popover.useAllSwitch()->isChecked());
    EXPECT_EQ(stored(StudioSettings::superMaxEnabled, UserDefaults::standard()), false);
    EXPECT_EQ(stored(StudioSettings::useAllModelsEnabled, UserDefaults::standard()), false);
    // The picker writes what it changed itself too.
    EXPECT_EQ(stored(StudioSettings::superMaxEnabled, *pickerDefaults), false);
    EXPECT_EQ(stored(StudioSettings::useAllModelsEnabled, *pickerDefaults), false);
    // Strict obedience was set to false through prefs above, yet the picker's file has no value
    // for it: switching MAX off neither touches it nor copies it over.
    EXPECT_EQ(stored(StudioSettings::strictObedience, *pickerDefaults), std::nullopt);

    // On: max again, strict obedience on, "Use All Models" left off.
    popover.maxSwitch()->click();
    EXPECT_EQ(registry->agentMode(), AgentMode::max);
    EXPECT_EQ(ModelRegistry::storedAgentMode.stored(), QStringLiteral("max"));
    EXPECT_TRUE(prefs->superMaxEnabled());
    EXPECT_TRUE(prefs->strictObedience());
    EXPECT_FALSE(prefs->useAllModelsEnabled());
    EXPECT_EQ(stored(StudioSettings::strictObedience, UserDefaults::standard()), true);
    EXPECT_EQ(stored(StudioSettings::strictObedience, *pickerDefaults), true);

    // Max mode with super max off reads as off.
    prefs->setSuperMaxEnabled(false);
    // The preference leaves the mode alone. The switch needs both: mode max with super max false
    // shows unchecked.
    EXPECT_EQ(registry->agentMode(), AgentMode::max);
    EXPECT_FALSE(popover.maxSwitch()->isChecked());
}

TEST_F(ModelPickerMenuTest, UseAllModelsTurnsTheTeamOnAndOffLeavesTheRestOn)
{
    ModelPickerPopover& popover = open();
    // Everything the click should turn on is first turned off, so each true below is the work of
    // that one click.
    registry->setAgentMode(AgentMode::fast);
    prefs->setSuperMaxEnabled(false);
    prefs->setHyperArmyEnabled(false);
    prefs->setStrictObedience(false);
    ASSERT_FALSE(popover.maxSwitch()->isChecked());

    popover.useAllSwitch()->click();
    EXPECT_TRUE(prefs->useAllModelsEnabled());
    EXPECT_EQ(registry->agentMode(), AgentMode::max);
    EXPECT_EQ(ModelRegistry::storedAgentMode.stored(), QStringLiteral("max"));
    // Each of the four settings must be true in both stores; the trace names the setting when a
    // check fails.
    for (const Setting<bool>* setting : {&StudioSettings::superMaxEnabled, &StudioSettings::hyperArmyEnabled,
                                         &StudioSettings::strictObedience, &StudioSettings::useAllModelsEnabled}) {
        SCOPED_TRACE(setting->key().toStdString());
        EXPECT_EQ(stored(*setting, UserDefaults::standard()), true);
        EXPECT_EQ(stored(*setting, *pickerDefaults), true);
    }
    EXPECT_TRUE(popover.maxSwitch()->isChecked());
    EXPECT_TRUE(popover.useAllSwitch()->isChecked());
    EXPECT_FALSE(popover.teamCaption()->isHidden());
    EXPECT_EQ(popover.teamCaption()->text(), QStringLiteral("Coding team only \u2014 image/NSFW models excluded"));
    EXPECT_EQ(picker->title(), QStringLiteral("All Models"));
    EXPECT_EQ(picker->text(), QStringLiteral("All Models"));

    // The whole team is checked whatever is active; the user's own profiles are gone,
    // and with every preset in the team there is no excluded section.
    EXPECT_EQ(rowNames(), QStringList({fast.name, opus.name}));
    for (ModelPickerRow* row : popover.rows())
        EXPECT_TRUE(row->row().selected);
    EXPECT_TRUE(popover.excludedHeading()->isHidden());

    // Switching off is not the reverse of switching on: only this one preference is cleared, while
    // the mode and the other three settings stay as the first click left them.
    popover.useAllSwitch()->click();
    EXPECT_FALSE(prefs->useAllModelsEnabled());
    EXPECT_EQ(stored(StudioSettings::useAllModelsEnabled, *pickerDefaults), false);
    EXPECT_EQ(registry->agentMode(), AgentMode::max);
    EXPECT_TRUE(prefs->superMaxEnabled());
    EXPECT_TRUE(prefs->hyperArmyEnabled());
    EXPECT_TRUE(prefs->strictObedience());
    EXPECT_TRUE(popover.teamCaption()->isHidden());
    // MAX Mode stays on and sends requests to the fast preset, not the checked profile:
    // the button and a line under the switches say so.
    EXPECT_EQ(picker->title(), QStringLiteral("MAX \u00B7 ") + fast.name + QStringLiteral(" \u00B7 ")
                                   + AnsweringModel::firstModel(fast));
    EXPECT_FALSE(popover.routingCaption()->isHidden());
    EXPECT_TRUE(popover.routingCaption()->text().startsWith(QStringLiteral("MAX Mode sends requests to ") + fast.name
                                                            + QStringLiteral(" (") + AnsweringModel::asked(fast)))
        << popover.routingCaption()->text().toStdString();
    // The caption begins with the preset that gets the requests and ends with the checked profile,
    // here opus, which would be asked instead.
    EXPECT_TRUE(popover.routingCaption()->text().endsWith(QStringLiteral(" off to ask ") + AnsweringModel::asked(opus)
                                                          + QLatin1Char('.')));
    // The user's own two profiles are back, after the presets.
    EXPECT_EQ(rowNames(), QStringList({fast.name, opus.name, claude.name, llama.name}));

    // MAX Mode off, Auto off: the checked profile is what is asked.
    prefs->setAutoModelRoute(false);
    popover.maxSwitch()->click();
    EXPECT_EQ(picker->title(), opus.name + QStringLiteral(" \u00B7 ") + AnsweringModel::firstModel(opus));
    EXPECT_TRUE(popover.routingCaption()->isHidden());
}

TEST_F(ModelPickerMenuTest, AutoSwitchWritesTheRoutePreference)
{
    ModelPickerPopover& popover = open();
    // Both directions are tried. For on = false the preference is first set to true, the switch
    // must follow to checked, and the click must then store false in both places.
    for (bool on : {false, true}) {
        prefs->setAutoModelRoute(!on);
        ASSERT_EQ(popover.autoSwitch()->isChecked(), !on);
        popover.autoSwitch()->click();
        EXPECT_EQ(prefs->autoModelRoute(), on);
        EXPECT_EQ(stored(StudioSettings::autoModelRoute, UserDefaults::standard()), on);
        EXPECT_EQ(stored(StudioSettings::autoModelRoute, *pickerDefaults), on);
    }
}

TEST_F(ModelPickerMenuTest, RowsShowReachabilityAfterTheRefreshOfOpening)
{
    open();
    EXPECT_EQ(cache->onlineProfileIDs(), QSet<QUuid>({claude.id}));
    // Stops here if a row is missing, since the lines below dereference all three.
    ASSERT_TRUE(rowNamed(claude.name) && rowNamed(llama.name) && rowNamed(opus.name));
    // Each row names the model that answers once it is chosen, then its status.
    EXPECT_EQ(rowNamed(claude.name)->subtitle(), AnsweringModel::route(claude) + QStringLiteral(" \u2014 Online"));
    EXPECT_DOUBLE_EQ(rowNamed(claude.name)->rowOpacity(), 1.0);
    EXPECT_TRUE(rowNamed(llama.name)->subtitle().startsWith(QStringLiteral("llama3 \u00B7 ")));
    EXPECT_EQ(rowNamed(llama.name)->subtitle(),
              AnsweringModel::route(llama) + QStringLiteral(" \u2014 Needs key \u00B7 skipped when Auto is on"));
    // A row that is not online is dimmed, against 1.0 for an online one, but it stays in the list.
    EXPECT_DOUBLE_EQ(rowNamed(llama.name)->rowOpacity(), 0.72);
    EXPECT_TRUE(rowNamed(opus.name)->row().selected);
    EXPECT_FALSE(rowNamed(claude.name)->row().selected);

    // Ollama coming up shows once a later opening has refreshed (past the reuse time).
    picker->setMenuOpen(false);
    // The profile asks for "llama3" and the server lists "llama3:latest"; the two must count as
    // the same model for the row to turn online.
    setOllama(QStringList{"llama3:latest"});
    pastTheReuseTime();
    open();
    ASSERT_TRUE(rowNamed(llama.name));
    EXPECT_TRUE(rowNamed(llama.name)->subtitle().endsWith(QStringLiteral(" \u2014 Online")));
}

// The popover is made at the first opening: what changed before shows then.
TEST_F(ModelPickerMenuTest, TheFirstOpeningShowsWhatChangedBefore)
{
    // These changes come before open(), while there is no popover to be notified, so it has to
    // read the current state when it is made.
    registry->setActiveProfileID(claude.id);
    prefs->setAutoModelRoute(false);
    prefs->setUseAllModelsEnabled(false);
    ModelPickerPopover& popover = open();
    EXPECT_EQ(rowNames().size(), 4);
    EXPECT_TRUE(rowNamed(claude.name)->row().selected);
    EXPECT_FALSE(rowNamed(opus.name)->row().selected);
    EXPECT_FALSE(popover.autoSwitch()->isChecked());
    EXPECT_FALSE(popover.useAllSwitch()->isChecked());
}

TEST_F(ModelPickerMenuTest, ClickingAnOnlineRowActivatesItAndThenCloses)
{
    open();
    prefs->setUseAllModelsEnabled(true);
    QSignalSpy chosen(picker.get(), &ModelPickerMenu::profileChosen);

    // A team row while "Use All Models" is on: that switch goes off first.
    setOllama(QStringList{"qwen3:14b"});
    // Without this step the result of the first opening, with Claude alone online, would still be
    // fresh enough to be used again.
    pastTheReuseTime();
    ModelPickerRow* row = rowNamed(fast.name);
    ASSERT_TRUE(row);
    // Anywhere in the row takes the click, the far end too.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 3, row->height() / 2));
    // Checked straight after the click, with no event loop turn between: the switch must already
    // be off before the menu closes.
    EXPECT_FALSE(prefs->useAllModelsEnabled());
    EXPECT_EQ(stored(StudioSettings::useAllModelsEnabled, *pickerDefaults), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isMenuOpen(); }, 10000));
    EXPECT_EQ(registry->activeProfileID(), fast.id);
    // Exactly one announcement for one click, carrying the id of the chosen profile.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().value<QUuid>(), fast.id);
    EXPECT_FALSE(picker->popover()->isVisible());
    EXPECT_EQ(picker->title(), ModelPickerModel::buttonTitle(false, {fast, {}}));
    EXPECT_TRUE(picker->title().startsWith(fast.name));
}

TEST_F(ModelPickerMenuTest, AnOfflineRowCanBeChosenAndTheCheckmarkFollowsTheRegistry)
{
    open();
    ModelPickerRow* row = rowNamed(llama.name);
    // Being offline doesn't disable a row, unlike being excluded from the team.
    ASSERT_TRUE(row && row->isEnabled());
    row->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isMenuOpen(); }, 10000));
    // The registry made the one usable profile active instead.
    EXPECT_EQ(registry->activeProfileID(), claude.id);
    // MAX Mode is on (a first launch's mode): the button names the preset it sends
    // requests to, not the checked profile.
    EXPECT_EQ(picker->title(), QStringLiteral("MAX \u00B7 ") + fast.name + QStringLiteral(" \u00B7 ")
                                   + AnsweringModel::firstModel(fast));
    // With both MAX and Auto off the title falls back to the checked profile, which shows that the
    // registry's choice reached the button.
    registry->setAgentMode(AgentMode::fast);
    prefs->setAutoModelRoute(false);
    // Another provider's profile is asked after the default local model.
    EXPECT_EQ(picker->title(), claude.name + QStringLiteral(" \u00B7 ") + ModelProfile::composerFast().modelID);
    picker->setMenuOpen(true);
    EXPECT_TRUE(rowNamed(claude.name)->row().selected);
    EXPECT_FALSE(rowNamed(llama.name)->row().selected);
}

TEST_F(ModelPickerMenuTest, SearchFiltersByNameOrTagAndOutlivesClosing)
{
    ModelPickerPopover& popover = open();
    QTest::keyClicks(popover.searchField(), QStringLiteral("frontier"));
    EXPECT_EQ(rowNames(), QStringList({claude.name}));
    picker->setMenuOpen(false);
    open();
    // The reference from the first opening is still used here: closing hides the popover and keeps
    // its search text, so the filter applies at once on reopening.
    EXPECT_EQ(popover.searchField()->text(), QStringLiteral("frontier"));
    EXPECT_EQ(rowNames(), QStringList({claude.name}));

    popover.searchField()->clear();
    QTest::keyClicks(popover.searchField(), QStringLiteral("no such model"));
    EXPECT_TRUE(rowNames().isEmpty());
    // Emptied by keys this time, as a user would, where clear() was used above; either way an
    // empty field must bring back all four rows.
    QTest::keyClick(popover.searchField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(popover.searchField(), Qt::Key_Backspace);
    EXPECT_EQ(rowNames().size(), 4);
}

TEST_F(ModelPickerMenuTest, ButtonTogglesThePopoverAndAddModelsAsksForSettings)
{
    QSignalSpy settings(picker.get(), &ModelPickerMenu::settingsRequested);
    picker->click();
    EXPECT_TRUE(picker->isMenuOpen());
    EXPECT_TRUE(picker->popover()->isVisible());
    EXPECT_EQ(picker->popover()->width(), ModelPickerPopover::kWidth);

    picker->popover()->addModelsButton()->click();
    // The request for settings also closes the menu, and it is sent once.
    EXPECT_FALSE(picker->isMenuOpen());
    EXPECT_FALSE(picker->popover()->isVisible());
    EXPECT_EQ(settings.size(), 1);

    // Closed from outside (a click elsewhere hides the popup).
    picker->click();
    ASSERT_TRUE(picker->isMenuOpen());
    // Hides the popover without going through setMenuOpen. The menu has to notice, or the next
    // click on the button would close a menu that is already gone instead of opening it.
    picker->popover()->hide();
    EXPECT_FALSE(picker->isMenuOpen());
    picker->click();
    EXPECT_TRUE(picker->isMenuOpen());
    // The key goes to the search field, so Escape must close the menu even while the user is
    // typing there.
    QTest::keyClick(picker->popover()->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(picker->isMenuOpen());
}

TEST(ModelPickerPopoverTest, ExcludedRowsComeUnderTheirHeadingAndAreDisabled)
{
    ModelPickerModel::Row team{ModelProfile::composerFast(), false, true, true, QString()};
    ModelPickerModel::Row other{ModelProfile::opus48(), true, true, false, QString()};
    ModelPickerPopover popover;
    // The rows come as two lists: the first is the team, the second goes under the excluded
    // heading.
    popover.setState({true, true, true, {{team}, {other}}, {}});
    popover.show();

    const QList<ModelPickerRow*> rows = popover.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(popover.excludedHeading()->isHidden());
    EXPECT_EQ(popover.excludedHeading()->text(), QStringLiteral("Excluded from code team"));
    // Positions mean something only after a layout, which is why the popover is shown first.
    EXPECT_GT(rows[1]->y(), popover.excludedHeading()->y());
    EXPECT_LT(rows[0]->y(), popover.excludedHeading()->y());
    EXPECT_TRUE(rows[0]->isEnabled());
    EXPECT_FALSE(rows[1]->isEnabled());
    EXPECT_EQ(rows[1]->subtitle(), QStringLiteral("excluded from code team"));

    QSignalSpy clicked(&popover, &ModelPickerPopover::rowClicked);
    // The excluded row is disabled, so the click must not reach the signal.
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 0);

    // With the second list empty the heading has nothing to introduce and must go, even on a
    // popover that showed it before.
    popover.setState({true, true, true, {{team}, {}}, {}});
    EXPECT_TRUE(popover.excludedHeading()->isHidden());
}

TEST_F(ModelPickerMenuTest, DrawnOnThePalette)
{
    ModelPickerPopover& popover = open();
    prefs->setUseAllModelsEnabled(false);
    // Lets pending layout and paint work finish, so that the grabbed images show the state just
    // set.
    QApplication::processEvents();
    const QImage menu = popover.grab().toImage();
    const QImage button = picker->grab().toImage();
    // Inside the margins, where nothing else is drawn.
    EXPECT_EQ(menu.pixelColor(6, 6).rgb(), StudioTheme::bg().rgb());
    EXPECT_EQ(button.pixelColor(4, button.height() / 2).rgb(), StudioTheme::panel().rgb());
    // Set DUZIVE_VIEW_SNAPSHOTS to a folder to look at the drawing.
    if (const QString folder = qEnvironmentVariable("DUZIVE_VIEW_SNAPSHOTS"); !folder.isEmpty()) {
        // The images are saved for viewing only; the result of the test doesn't depend on them.
        menu.save(folder + "/model-picker-popover.png");
        button.save(folder + "/model-picker-button.png");
    }
}
