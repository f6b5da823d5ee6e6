#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QVariant>
#include <functional>

namespace {

class StudioPreferencesTest : public TestHomeFixture {
protected:
    UserDefaults& defaults() { return UserDefaults::standard(); }
};

TEST_F(StudioPreferencesTest, EmptyStoreGivesEveryDefault)
{
    const StudioPreferences prefs(defaults());
    EXPECT_EQ(prefs.queueMode(), QueueSendMode::multitask);
    EXPECT_FALSE(prefs.submitWithCmdEnter());
    EXPECT_TRUE(prefs.agentAutocomplete());
    EXPECT_EQ(prefs.runMode(), AgentRunMode::runEverything);
    EXPECT_TRUE(prefs.webSearchEnabled());
    EXPECT_TRUE(prefs.browserAutoRun());
    EXPECT_TRUE(prefs.systemNotifications());
    EXPECT_FALSE(prefs.completionSound());
    EXPECT_EQ(prefs.themeMode(), StudioThemeMode::dark);
    EXPECT_EQ(prefs.uiFontSize(), 13);
    EXPECT_EQ(prefs.codeFontSize(), 12);
    EXPECT_DOUBLE_EQ(prefs.toolCallDensity(), 0.7);
    EXPECT_TRUE(prefs.autoIndexFolders());
    EXPECT_EQ(prefs.maxWorktrees(), 25);
    EXPECT_EQ(prefs.httpCompatMode(), QStringLiteral("HTTP/2"));
    EXPECT_TRUE(prefs.tabEnabled());
    EXPECT_TRUE(prefs.hooksEnabled());
    EXPECT_TRUE(prefs.superMaxEnabled());
    EXPECT_FALSE(prefs.useAllModelsEnabled());
    EXPECT_TRUE(prefs.hyperArmyEnabled());
    EXPECT_TRUE(prefs.blueprintBeforeExecute());
    EXPECT_FALSE(prefs.autoApproveBlueprint());
    EXPECT_TRUE(prefs.strictObedience());
    EXPECT_TRUE(prefs.autoModelRoute());
    EXPECT_EQ(prefs.workerCount(), 7);
    EXPECT_EQ(prefs.agentChatMode(), AgentChatMode::multitask);
    EXPECT_DOUBLE_EQ(prefs.agentPanelWidth(), 1100);
    EXPECT_DOUBLE_EQ(prefs.sidebarWidth(), 260);
    EXPECT_DOUBLE_EQ(prefs.agentStatusColumnWidth(), 300);
    EXPECT_FALSE(prefs.agentPanelHidden());
    EXPECT_FALSE(prefs.sidebarExpanded());
    EXPECT_DOUBLE_EQ(prefs.centerOutputPanelHeight(), 180);
    EXPECT_TRUE(prefs.centerOutputPanelVisible());
    EXPECT_DOUBLE_EQ(prefs.canvasBridgeWidth(), 440);
    EXPECT_DOUBLE_EQ(prefs.subProjectTreeWidth(), 200);
    EXPECT_TRUE(prefs.collapsedRepositoryPaths().isEmpty());
}

// One stored value and what the property reads back at creation.
struct ReadCase {
    const char* name;
    std::function<void(UserDefaults&)> store;
    const char* property;
    QVariant expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class StudioPreferencesReadTest : public StudioPreferencesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(StudioPreferencesReadTest, ReadsBackWithClampsAndFallbacks)
{
    GetParam().store(defaults());
    const StudioPreferences prefs(defaults());
    EXPECT_EQ(prefs.property(GetParam().property), GetParam().expected);
}

auto setString(const char* key, const char* value)
{
    return [=](UserDefaults& d) { d.setString(QLatin1String(key), QLatin1String(value)); };
}
auto setInt(const char* key, qint64 value)
{
    return [=](UserDefaults& d) { d.setInteger(QLatin1String(key), value); };
}
auto setDouble(const char* key, double value)
{
    return [=](UserDefaults& d) { d.setDouble(QLatin1String(key), value); };
}
auto setBool(const char* key, bool value)
{
    return [=](UserDefaults& d) { d.setBool(QLatin1String(key), value); };
}

INSTANTIATE_TEST_SUITE_P(
    Table, StudioPreferencesReadTest,
    ::testing::Values(
        ReadCase{"queueAfterCurrent", setString("ws.queueMode", "after_current"), "queueMode",
                 QVariant::fromValue(QueueSendMode::afterCurrent)},
        ReadCase{"queueOtherCase", setString("ws.queueMode", "After_Current"), "queueMode",
                 QVariant::fromValue(QueueSendMode::multitask)},
        ReadCase{"queueNotText", setInt("ws.queueMode", 1), "queueMode", QVariant::fromValue(QueueSendMode::multitask)},
        ReadCase{"runAsk", setString("ws.runMode", "ask"), "runMode", QVariant::fromValue(AgentRunMode::ask)},
        ReadCase{"runOther", setString("ws.runMode", "never"), "runMode",
                 QVariant::fromValue(AgentRunMode::runEverything)},
        ReadCase{"themeLight", setString("ws.themeMode", "light"), "themeMode",
                 QVariant::fromValue(StudioThemeMode::light)},
        ReadCase{"themeCapitalised", setString("ws.themeMode", "Light"), "themeMode",
                 QVariant::fromValue(StudioThemeMode::dark)},
        ReadCase{"chatPlan", setString("ws.agentChatMode", "plan"), "agentChatMode",
                 QVariant::fromValue(AgentChatMode::plan)},
        ReadCase{"chatUnknown", setString("ws.agentChatMode", "chat"), "agentChatMode",
                 QVariant::fromValue(AgentChatMode::multitask)},
        ReadCase{"workersZero", setInt("ws.workerCount", 0), "workerCount", QVariant(1)},
        ReadCase{"workersHigh", setInt("ws.workerCount", 200), "workerCount", QVariant(64)},
        ReadCase{"workersText", setString("ws.workerCount", "12"), "workerCount", QVariant(7)},
        ReadCase{"sidebarLow", setDouble("ws.sidebarWidth", 100), "sidebarWidth", QVariant(220.0)},
        ReadCase{"sidebarHigh", setDouble("ws.sidebarWidth", 500), "sidebarWidth", QVariant(420.0)},
        ReadCase{"sidebarInteger", setInt("ws.sidebarWidth", 300), "sidebarWidth", QVariant(300.0)},
        ReadCase{"agentPanelNoUpperBound", setDouble("ws.agentPanelWidth", 5000), "agentPanelWidth", QVariant(5000.0)},
        ReadCase{"agentPanelLow", setDouble("ws.agentPanelWidth", 300), "agentPanelWidth", QVariant(520.0)},
        ReadCase{"statusColumnHigh", setDouble("ws.agentStatusColumnWidth", 900), "agentStatusColumnWidth",
                 QVariant(720.0)},
        ReadCase{"outputPanelLow", setDouble("ws.centerOutputPanelHeight", 10), "centerOutputPanelHeight",
                 QVariant(72.0)},
        ReadCase{"canvasHigh", setDouble("ws.canvasBridgeWidth", 2000), "canvasBridgeWidth", QVariant(1200.0)},
        ReadCase{"treeLow", setDouble("ws.subProjectTreeWidth", 0), "subProjectTreeWidth", QVariant(140.0)},
        ReadCase{"densityText", setString("ws.toolCallDensity", "0.2"), "toolCallDensity", QVariant(0.7)},
        ReadCase{"fontZeroKept", setInt("ws.uiFontSize", 0), "uiFontSize", QVariant(0)},
        ReadCase{"fontNegativeKept", setInt("ws.uiFontSize", -4), "uiFontSize", QVariant(-4)},
        ReadCase{"fontText", setString("ws.uiFontSize", "15"), "uiFontSize", QVariant(13)},
        ReadCase{"boolText", setString("ws.tabEnabled", "false"), "tabEnabled", QVariant(true)},
        ReadCase{"boolStoredOff", setBool("ws.superMaxEnabled", false), "superMaxEnabled", QVariant(false)},
        ReadCase{"httpModeText", setString("ws.httpCompatMode", "HTTP/1.1"), "httpCompatMode",
                 QVariant(QStringLiteral("HTTP/1.1"))},
        ReadCase{"armyFollowsSuperMax", setBool("ws.superMaxEnabled", false), "hyperArmyEnabled", QVariant(false)},
        ReadCase{"armyOwnKeyWins",
                 [](UserDefaults& d) {
                     d.setBool(QStringLiteral("ws.superMaxEnabled"), false);
                     d.setBool(QStringLiteral("ws.hyperArmyEnabled"), true);
                 },
                 "hyperArmyEnabled", QVariant(true)},
        ReadCase{"pathsArray",
                 [](UserDefaults& d) {
                     d.setStringList(QStringLiteral("ws.collapsedRepositoryPaths"), {"/a", "/b"});
                 },
                 "collapsedRepositoryPaths", QVariant(QStringList{"/a", "/b"})}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(StudioPreferencesTest, WritesStoreTheValueAndSignalEachChange)
{
    StudioPreferences prefs(defaults());
    QSignalSpy themeChanged(&prefs, &StudioPreferences::themeModeChanged);
    QSignalSpy anyChanged(&prefs, &StudioPreferences::changed);

    prefs.setThemeMode(StudioThemeMode::light);
    prefs.setThemeMode(StudioThemeMode::light); // an unchanged value is written and announced again
    EXPECT_EQ(defaults().stringValue(QStringLiteral("ws.themeMode")), QStringLiteral("light"));
    EXPECT_EQ(themeChanged.count(), 2);
    EXPECT_EQ(anyChanged.count(), 2);

    prefs.setCollapsedRepositoryPaths({"/x/One", "/x/Two"});
    EXPECT_EQ(defaults().stringListValue(QStringLiteral("ws.collapsedRepositoryPaths")),
              QStringList({"/x/One", "/x/Two"}));
    prefs.setQueueMode(QueueSendMode::afterCurrent);
    EXPECT_EQ(defaults().stringValue(QStringLiteral("ws.queueMode")), QStringLiteral("after_current"));
    prefs.setHyperArmyEnabled(false);
    EXPECT_FALSE(defaults().contains(QStringLiteral("ws.superMaxEnabled")));
    EXPECT_EQ(defaults().boolValue(QStringLiteral("ws.hyperArmyEnabled")), false);
}

TEST_F(StudioPreferencesTest, OutOfRangeValuesAreKeptUntilTheNextLaunch)
{
    StudioPreferences prefs(defaults());
    prefs.setWorkerCount(0);
    prefs.setSidebarWidth(900);
    EXPECT_EQ(prefs.workerCount(), 0);
    EXPECT_EQ(defaults().integerValue(QStringLiteral("ws.workerCount")), 1);
    EXPECT_DOUBLE_EQ(prefs.sidebarWidth(), 900);
    EXPECT_EQ(defaults().doubleValue(QStringLiteral("ws.sidebarWidth")), 900.0);

    prefs.setWorkerCount(100);
    EXPECT_EQ(defaults().integerValue(QStringLiteral("ws.workerCount")), 64);

    const StudioPreferences nextLaunch(defaults());
    EXPECT_EQ(nextLaunch.workerCount(), 64);
    EXPECT_DOUBLE_EQ(nextLaunch.sidebarWidth(), 420);
}

} // namespace
