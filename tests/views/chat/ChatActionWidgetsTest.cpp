/*
 * Exercises the chat's small action widgets: the button bar under a bubble, the labelled copy
 * button and the add menu with its models submenu and file menu. Widgets are built with lambdas
 * that record what ran, then their buttons are clicked or their actions triggered, and the record
 * is compared in order. The menu helpers turn a QMenu into a list of strings, so one comparison
 * covers entries, order and separators, and another the ticks. Most menu tests read the menus
 * without showing them; the last one opens them as popups through real mouse and context menu
 * events.
 */
#include "views/chat/ChatAddMenu.h"
#include "views/chat/ChatBubbleActionBar.h"
#include "views/common/CopyToolbarButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using Button = ChatBubbleActionBar::Button;

// The tooltip stands for the button, so the list shows both which buttons exist and their order.
QStringList toolTips(const ChatBubbleActionBar& bar)
{
    QStringList tips;
    for (QToolButton* button : bar.buttons())
        tips << button->toolTip();
    return tips;
}

TEST(ChatBubbleActionBarTest, ShowsRedoAndEditOnlyWithFlagAndAction)
{
    struct Case {
        bool showEdit, showReapply, hasEdit, hasReapply;
        QStringList expected;
    };
    const QString copy = QStringLiteral("Copy"), redo = QStringLiteral("Redo from here"),
                  edit = QStringLiteral("Edit message"), remove = QStringLiteral("Delete");
    // A button needs its flag and its callback together: the second row has flags without
    // callbacks, the third callbacks without flags, and both leave just Copy and Delete.
    const Case cases[] = {
        {true, true, true, true, {copy, redo, edit, remove}},
        {true, true, false, false, {copy, remove}},
        {false, false, true, true, {copy, remove}},
        {true, false, true, true, {copy, edit, remove}},
        {false, true, true, true, {copy, redo, remove}},
    };
    for (const Case& c : cases) {
        // The callbacks are in the order copy, edit, redo, delete. The middle two start empty, and
        // an empty one counts as no action.
        ChatBubbleActionBar::Actions actions{[] {}, {}, {}, [] {}};
        if (c.hasEdit)
            actions.onEdit = [] {};
        if (c.hasReapply)
            actions.onReapply = [] {};
        ChatBubbleActionBar bar(c.showEdit, c.showReapply, actions);
        bar.show();
        // The four flags are printed on failure, since the loop gives no other hint of which case
        // broke.
        EXPECT_EQ(toolTips(bar), c.expected) << c.showEdit << c.showReapply << c.hasEdit << c.hasReapply;
    }
}

TEST(ChatBubbleActionBarTest, EachButtonRunsItsOwnAction)
{
    // The callbacks are passed with edit before redo, but the bar shows redo before edit. A button
    // wired by position instead of by meaning would swap these two in the record.
    QStringList ran;
    ChatBubbleActionBar bar(true, true,
                            {[&] { ran << "copy"; }, [&] { ran << "edit"; }, [&] { ran << "redo"; }, [&] { ran << "delete"; }});
    bar.show();
    for (QToolButton* button : bar.buttons())
        button->click();
    EXPECT_EQ(ran, (QStringList{"copy", "redo", "edit", "delete"}));
}

TEST(CopyToolbarButtonTest, ShowsTheLabelAndNamesItInLowerCase)
{
    int copies = 0;
    CopyToolbarButton button(QStringLiteral("Terminal Output"), [&] { ++copies; });
    button.show();
    EXPECT_EQ(button.text(), QStringLiteral("Terminal Output"));
    // Only the tooltip lowers the label's case; the button text keeps it.
    EXPECT_EQ(button.toolTip(), QStringLiteral("Copy entire terminal output to clipboard"));
    button.click();
    EXPECT_EQ(copies, 1);
}

// ---- the add menu -------------------------------------------------------------------

ModelProfile userProfile(const QString& name)
{
    ModelProfile profile = ModelProfile::composerFast();
    // Team membership is looked up by id, so the copy needs a new one; with the preset's id it
    // would count as that preset.
    profile.id = QUuid::createUuid();
    profile.name = name;
    return profile;
}

// Separators have no text of their own to compare, so they appear as "---".
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

// Returns the first entry with exactly this text, or nullptr if there is none; submenus are not
// searched.
QAction* actionNamed(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Keeps menu order, so a single comparison shows both that the right entry is ticked and that no
// other is.
QStringList checkedTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->isChecked())
            texts << action->text();
    }
    return texts;
}

TEST(ChatAddMenuTest, ItemsInOrderWithTheClearEntriesOnlyWhenGiven)
{
    const QStringList common{"Plan", "Debug", "Multitask", "Ask", "---", "Image", "Models", "Skills", "MCP Servers"};
    // The five callbacks are images, files, settings, clear chat and clear all chats. The last two
    // are empty here, so neither their entries nor the separator before them appear.
    ChatAddMenu bare({[] {}, [] {}, [](SettingsSection) {}, {}, {}});
    EXPECT_EQ(actionTexts(bare.addMenu()), common);
    EXPECT_EQ(bare.toolTip(), QStringLiteral("Add \u2014 Plan, Image, Models\u2026"));

    ChatAddMenu onlyAll({[] {}, [] {}, [](SettingsSection) {}, {}, [] {}});
    EXPECT_EQ(actionTexts(onlyAll.addMenu()), common + QStringList({"---", "Clear All Chats"}));

    // With both callbacks given there is still one separator, and Clear Chat comes before Clear
    // All Chats.
    ChatAddMenu both({[] {}, [] {}, [](SettingsSection) {}, [] {}, [] {}});
    EXPECT_EQ(actionTexts(both.addMenu()), common + QStringList({"---", "Clear Chat", "Clear All Chats"}));

    // Files are offered only by the context menu.
    EXPECT_EQ(actionTexts(bare.fileMenu()), QStringList{QStringLiteral("File or folder\u2026")});
}

TEST(ChatAddMenuTest, EntriesCallTheirActions)
{
    QStringList calls;
    ChatAddMenu menu({[&] { calls << "images"; }, [&] { calls << "files"; },
                      [&](SettingsSection section) { calls << "settings:" + SettingsSections::toRaw(section); }, [&] { calls << "clear"; },
                      [&] { calls << "clear all"; }});
    // Skills and MCP Servers share the settings callback and differ in the section they pass,
    // "rules" and "tools".
    for (const char* text : {"Image", "Skills", "MCP Servers", "Clear Chat", "Clear All Chats"})
        actionNamed(menu.addMenu(), QString::fromUtf8(text))->trigger();
    menu.fileMenu()->actions().first()->trigger();
    EXPECT_EQ(calls, (QStringList{"images", "settings:rules", "settings:tools", "clear", "clear all", "files"}));
}

TEST(ChatAddMenuTest, OneModeIsTickedAndChoosingMovesTheTick)
{
    ChatAddMenu menu({[] {}, [] {}, [](SettingsSection) {}, {}, {}});
    menu.setChatMode(AgentChatMode::ask);
    EXPECT_EQ(checkedTexts(menu.addMenu()), QStringList{"Ask"});

    // The spy is made after setChatMode, so the single signal it counts can only come from the
    // triggered entry.
    QSignalSpy chosen(&menu, &ChatAddMenu::chatModeChosen);
    actionNamed(menu.addMenu(), QStringLiteral("Debug"))->trigger();
    EXPECT_EQ(checkedTexts(menu.addMenu()), QStringList{"Debug"});
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().value<AgentChatMode>(), AgentChatMode::debug);
    EXPECT_EQ(toRaw(menu.chatMode()), QStringLiteral("debug"));
}

TEST(ChatAddMenuTest, ModelRowsFollowTheUseAllSwitch)
{
    const ModelProfile mine = userProfile(QStringLiteral("Mine"));
    QList<ModelProfile> profiles = ModelProfile::allPresets();
    profiles.append(mine);
    const QSet<QUuid> team = ModelProfile::codingTeamPresetIDs();

    ChatAddMenu menu({[] {}, [] {}, [](SettingsSection) {}, {}, {}});
    menu.setProfiles(profiles);
    // With the switch on, the ticks follow the team's ids and not this active profile.
    menu.setActiveProfileID(profiles.first().id);
    menu.setUseAllModelsEnabled(true);

    const QList<QAction*> rows = menu.modelsMenu()->actions();
    ASSERT_EQ(rows.size(), profiles.size());
    // Rows match the profiles by index, so the menu must keep the order of the list it was given.
    // An excluded profile is disabled and says so at the end of its text.
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const bool inTeam = team.contains(profiles[i].id);
        const bool excluded = profiles[i].isExcludedFromCodeTeam();
        EXPECT_EQ(rows[i]->isChecked(), inTeam) << qPrintable(profiles[i].name);
        EXPECT_EQ(rows[i]->isEnabled(), !excluded) << qPrintable(profiles[i].name);
        EXPECT_EQ(rows[i]->text().endsWith(QStringLiteral("excluded from code team")), excluded);
    }
    // A user's own profile is neither in the team nor excluded: it has no tick, yet it can still
    // be chosen.
    EXPECT_EQ(rows.last()->text(), QStringLiteral("Mine"));
    EXPECT_TRUE(rows.last()->isEnabled());
    EXPECT_FALSE(rows.last()->isChecked());

    // Choosing a profile turns the switch off and leaves that profile the only tick.
    QSignalSpy switchSpy(&menu, &ChatAddMenu::useAllModelsEnabledChosen);
    QSignalSpy activeSpy(&menu, &ChatAddMenu::activeProfileChosen);
    // Two signals must follow from this one click: the switch going to false, and the id of the
    // chosen profile.
    rows.last()->trigger();
    ASSERT_EQ(switchSpy.size(), 1);
    EXPECT_FALSE(switchSpy.first().first().toBool());
    ASSERT_EQ(activeSpy.size(), 1);
    EXPECT_EQ(activeSpy.first().first().toUuid(), mine.id);
    EXPECT_EQ(checkedTexts(menu.modelsMenu()), QStringList{"Mine"});
    // The actions are read from the menu again, so the check holds whether the choice updated the
    // rows or replaced them. The excluded presets must be enabled too, now that the switch is off.
    for (const QAction* row : menu.modelsMenu()->actions())
        EXPECT_TRUE(row->isEnabled());
}

TEST(ChatAddMenuTest, ExcludedPresetsAreGreyedOnlyWhileEveryTeamModelIsInUse)
{
    // The team and the exclusion rule are passed in, so this test does not depend on which presets
    // really belong to the team.
    const ModelProfile teamPreset = userProfile(QStringLiteral("Team"));
    const ModelProfile outsider = userProfile(QStringLiteral("Outsider"));
    const ModelProfile mine = userProfile(QStringLiteral("Mine"));
    const QSet<QUuid> team{teamPreset.id};
    const auto excluded = [&](const ModelProfile& profile) { return profile.id == outsider.id; };
    using Row = ChatAddMenu::ProfileRow;

    // After id and text, a row holds ticked, enabled and excluded. With the switch on, Mine is the
    // active profile but gets no tick, because only Team is in the team set.
    EXPECT_EQ(ChatAddMenu::profileRows({teamPreset, outsider, mine}, true, mine.id, team, excluded),
              (QList<Row>{{teamPreset.id, "Team", true, true, false},
                          {outsider.id, "Outsider", false, false, true},
                          {mine.id, "Mine", false, true, false}}));
    // With the switch off the active profile alone is ticked. Outsider still matches the exclusion
    // rule, but its row is enabled and no longer marked.
    EXPECT_EQ(ChatAddMenu::profileRows({teamPreset, outsider, mine}, false, outsider.id, team, excluded),
              (QList<Row>{{teamPreset.id, "Team", false, true, false},
                          {outsider.id, "Outsider", true, true, false},
                          {mine.id, "Mine", false, true, false}}));
}

TEST(ChatAddMenuTest, NewProfileListReplacesTheRowsEvenFromWithinAChoice)
{
    ChatAddMenu menu({[] {}, [] {}, [](SettingsSection) {}, {}, {}});
    const ModelProfile first = userProfile(QStringLiteral("First"));
    const ModelProfile second = userProfile(QStringLiteral("Second"));
    menu.setProfiles({first});
    // A host that answers a choice with a fresh list replaces the row being clicked.
    QObject::connect(&menu, &ChatAddMenu::activeProfileChosen, &menu, [&] { menu.setProfiles({first, second}); });
    // The handler above runs inside this trigger, so setProfiles rebuilds the list while the
    // clicked action is still being handled.
    menu.modelsMenu()->actions().first()->trigger();
    // Lets work posted during the click finish before the menu is read.
    QApplication::processEvents();
    EXPECT_EQ(actionTexts(menu.modelsMenu()), (QStringList{"First", "Second"}));
    // The tick must survive the new list: First was chosen before the rows were replaced.
    EXPECT_EQ(checkedTexts(menu.modelsMenu()), QStringList{"First"});
}

// The menus are made when they first open: what was set before shows then, and a click on
// the button and a secondary click open them with all their entries.
TEST(ChatAddMenuTest, TheButtonAndASecondaryClickOpenTheirMenusWithTheStateSetBefore)
{
    const ModelProfile first = userProfile(QStringLiteral("First"));
    const ModelProfile second = userProfile(QStringLiteral("Second"));
    ChatAddMenu menu({[] {}, [] {}, [](SettingsSection) {}, [] {}, {}});
    // All state is set before anything opens the menu, so a menu filled on opening has to pick it
    // up from the widget.
    menu.setChatMode(AgentChatMode::plan);
    menu.setProfiles({first, second});
    menu.setActiveProfileID(second.id);
    menu.show();

    QStringList shown, ticked, models, modelTicks;
    // The click below does not return until the menu closes, because the open menu runs its own
    // event loop. This timer fires inside that loop, copies the texts out and closes the popup;
    // without the close, the test would wait forever.
    QTimer::singleShot(0, &menu, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failed assertion leaves only the lambda. The lists then stay empty, and the
        // comparisons after the click fail as well.
        ASSERT_NE(popup, nullptr);
        shown = actionTexts(popup);
        ticked = checkedTexts(popup);
        const QAction* modelsEntry = actionNamed(popup, QStringLiteral("Models"));
        ASSERT_TRUE(modelsEntry && modelsEntry->menu());
        models = actionTexts(modelsEntry->menu());
        modelTicks = checkedTexts(modelsEntry->menu());
        popup->close();
    });
    QTest::mouseClick(&menu, Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{"Plan", "Debug", "Multitask", "Ask", "---", "Image", "Models", "Skills", "MCP Servers",
                                  "---", "Clear Chat"}));
    EXPECT_EQ(ticked, QStringList{"Plan"});
    EXPECT_EQ(models, (QStringList{"First", "Second"}));
    EXPECT_EQ(modelTicks, QStringList{"Second"});

    QContextMenuEvent secondaryClick(QContextMenuEvent::Mouse, QPoint(4, 4), menu.mapToGlobal(QPoint(4, 4)));
    // Unlike the button's menu, this one opens without blocking, so the popup can be examined
    // straight after the event.
    QApplication::sendEvent(&menu, &secondaryClick);
    auto* fileMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(actionTexts(fileMenu), QStringList{QStringLiteral("File or folder\u2026")});
    fileMenu->close();
}

} // namespace
