#include "services/foundation/StudioPreferences.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioSettings.h"

#include <algorithm>

namespace StudioPreferencesRules {

template <typename Enum, size_t N>
std::optional<Enum> fromRawTable(const QString& raw, const std::pair<Enum, const char*> (&table)[N])
{
    for (const auto& [value, text] : table) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

template <typename Enum, size_t N>
const char* toRawTable(Enum value, const std::pair<Enum, const char*> (&table)[N])
{
    for (const auto& [candidate, text] : table) {
        if (candidate == value)
            return text;
    }
    return table[0].second;
}

constexpr std::pair<QueueSendMode, const char*> kQueueModes[] = {
    {QueueSendMode::afterCurrent, "after_current"}, {QueueSendMode::multitask, "multitask"}};
constexpr std::pair<AgentRunMode, const char*> kRunModes[] = {
    {AgentRunMode::ask, "ask"}, {AgentRunMode::runEverything, "run_everything"}};
constexpr std::pair<StudioThemeMode, const char*> kThemeModes[] = {
    {StudioThemeMode::system, "system"}, {StudioThemeMode::light, "light"}, {StudioThemeMode::dark, "dark"}};

// The stored texts of unknown values read as the default of each enumeration.
QueueSendMode queueSendModeOrDefault(const QString& raw)
{
    return queueSendModeFromRaw(raw).value_or(QueueSendMode::multitask);
}
AgentRunMode agentRunModeOrDefault(const QString& raw)
{
    return agentRunModeFromRaw(raw).value_or(AgentRunMode::runEverything);
}
AgentChatMode agentChatModeOrDefault(const QString& raw)
{
    return agentChatModeFromRaw(raw).value_or(AgentChatMode::multitask);
}
StudioThemeMode studioThemeModeOrDefault(const QString& raw)
{
    return studioThemeModeFromRaw(raw).value_or(StudioThemeMode::dark);
}

// Before the army switch existed, Super Max alone decided; an install that only ever
// wrote the Super Max key keeps that choice.
bool readHyperArmy(const UserDefaults& defaults)
{
    if (const auto own = StudioSettings::hyperArmyEnabled.stored(defaults))
        return *own;
    return StudioSettings::superMaxEnabled.stored(defaults).value_or(true);
}

constexpr int kMinWorkers = 1;
constexpr int kMaxWorkers = 64;

template <typename T>
T storedForm(T value)
{
    return value;
}
QString storedForm(QueueSendMode value) { return QString::fromLatin1(toRaw(value)); }
QString storedForm(AgentRunMode value) { return QString::fromLatin1(toRaw(value)); }
QString storedForm(AgentChatMode value) { return toRaw(value); }
QString storedForm(StudioThemeMode value) { return QString::fromLatin1(toRaw(value)); }

} // namespace StudioPreferencesRules


const char* toRaw(QueueSendMode mode) { return StudioPreferencesRules::toRawTable(mode, StudioPreferencesRules::kQueueModes); }
const char* toRaw(AgentRunMode mode) { return StudioPreferencesRules::toRawTable(mode, StudioPreferencesRules::kRunModes); }
const char* toRaw(StudioThemeMode mode) { return StudioPreferencesRules::toRawTable(mode, StudioPreferencesRules::kThemeModes); }
std::optional<QueueSendMode> queueSendModeFromRaw(const QString& raw) { return StudioPreferencesRules::fromRawTable(raw, StudioPreferencesRules::kQueueModes); }
std::optional<AgentRunMode> agentRunModeFromRaw(const QString& raw) { return StudioPreferencesRules::fromRawTable(raw, StudioPreferencesRules::kRunModes); }
std::optional<StudioThemeMode> studioThemeModeFromRaw(const QString& raw) { return StudioPreferencesRules::fromRawTable(raw, StudioPreferencesRules::kThemeModes); }

StudioPreferences::StudioPreferences(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_queueMode(StudioPreferencesRules::queueSendModeOrDefault(StudioSettings::queueMode.value(defaults)))
    , m_submitWithCmdEnter(StudioSettings::submitWithCmdEnter.value(defaults))
    , m_agentAutocomplete(StudioSettings::agentAutocomplete.value(defaults))
    , m_runMode(StudioPreferencesRules::agentRunModeOrDefault(StudioSettings::runMode.value(defaults)))
    , m_webSearchEnabled(StudioSettings::webSearchEnabled.value(defaults))
    , m_browserAutoRun(StudioSettings::browserAutoRun.value(defaults))
    , m_systemNotifications(StudioSettings::systemNotifications.value(defaults))
    , m_completionSound(StudioSettings::completionSound.value(defaults))
    , m_themeMode(StudioPreferencesRules::studioThemeModeOrDefault(StudioSettings::themeMode.value(defaults)))
    , m_uiFontSize(StudioSettings::uiFontSize.value(defaults))
    , m_codeFontSize(StudioSettings::codeFontSize.value(defaults))
    , m_toolCallDensity(StudioSettings::toolCallDensity.value(defaults))
    , m_autoIndexFolders(StudioSettings::autoIndexFolders.value(defaults))
    , m_maxWorktrees(StudioSettings::maxWorktrees.value(defaults))
    , m_httpCompatMode(StudioSettings::httpCompatMode.value(defaults))
    , m_tabEnabled(StudioSettings::tabEnabled.value(defaults))
    , m_hooksEnabled(StudioSettings::hooksEnabled.value(defaults))
    , m_superMaxEnabled(StudioSettings::superMaxEnabled.value(defaults))
    , m_useAllModelsEnabled(StudioSettings::useAllModelsEnabled.value(defaults))
    , m_hyperArmyEnabled(StudioPreferencesRules::readHyperArmy(defaults))
    , m_blueprintBeforeExecute(StudioSettings::blueprintBeforeExecute.value(defaults))
    , m_autoApproveBlueprint(StudioSettings::autoApproveBlueprint.value(defaults))
    , m_strictObedience(StudioSettings::strictObedience.value(defaults))
    , m_autoModelRoute(StudioSettings::autoModelRoute.value(defaults))
    , m_workerCount(std::clamp(StudioSettings::workerCount.value(defaults), StudioPreferencesRules::kMinWorkers, StudioPreferencesRules::kMaxWorkers))
    , m_agentChatMode(StudioPreferencesRules::agentChatModeOrDefault(StudioSettings::agentChatMode.value(defaults)))
    , m_agentPanelWidth(std::max(double(520), StudioSettings::agentPanelWidth.value(defaults)))
    , m_sidebarWidth(std::clamp(StudioSettings::sidebarWidth.value(defaults), double(220), double(420)))
    , m_agentStatusColumnWidth(std::clamp(StudioSettings::agentStatusColumnWidth.value(defaults), double(240), double(720)))
    , m_agentPanelHidden(StudioSettings::agentPanelHidden.value(defaults))
    , m_sidebarExpanded(StudioSettings::sidebarExpanded.value(defaults))
    , m_centerOutputPanelHeight(std::clamp(StudioSettings::centerOutputPanelHeight.value(defaults), double(72), double(720)))
    , m_centerOutputPanelVisible(StudioSettings::centerOutputPanelVisible.value(defaults))
    , m_canvasBridgeWidth(std::clamp(StudioSettings::canvasBridgeWidth.value(defaults), double(300), double(1200)))
    , m_subProjectTreeWidth(std::clamp(StudioSettings::subProjectTreeWidth.value(defaults), double(140), double(360)))
    , m_collapsedRepositoryPaths(StudioSettings::collapsedRepositoryPaths.value(defaults))
{
}

StudioPreferences& StudioPreferences::shared()
{
    static StudioPreferences* instance = new StudioPreferences(UserDefaults::standard());
    return *instance;
}

template <typename T, typename S>
void StudioPreferences::assign(T& field, T value, void (StudioPreferences::*notify)(), const S& setting)
{
    field = std::move(value);
    Q_EMIT(this->*notify)();
    Q_EMIT changed();
    setting.set(StudioPreferencesRules::storedForm(field), m_defaults);
}

void StudioPreferences::setQueueMode(QueueSendMode value) { assign(m_queueMode, value, &StudioPreferences::queueModeChanged, StudioSettings::queueMode); }
void StudioPreferences::setSubmitWithCmdEnter(bool value) { assign(m_submitWithCmdEnter, value, &StudioPreferences::submitWithCmdEnterChanged, StudioSettings::submitWithCmdEnter); }
void StudioPreferences::setAgentAutocomplete(bool value) { assign(m_agentAutocomplete, value, &StudioPreferences::agentAutocompleteChanged, StudioSettings::agentAutocomplete); }
void StudioPreferences::setRunMode(AgentRunMode value) { assign(m_runMode, value, &StudioPreferences::runModeChanged, StudioSettings::runMode); }
void StudioPreferences::setWebSearchEnabled(bool value) { assign(m_webSearchEnabled, value, &StudioPreferences::webSearchEnabledChanged, StudioSettings::webSearchEnabled); }
void StudioPreferences::setBrowserAutoRun(bool value) { assign(m_browserAutoRun, value, &StudioPreferences::browserAutoRunChanged, StudioSettings::browserAutoRun); }
void StudioPreferences::setSystemNotifications(bool value) { assign(m_systemNotifications, value, &StudioPreferences::systemNotificationsChanged, StudioSettings::systemNotifications); }
void StudioPreferences::setCompletionSound(bool value) { assign(m_completionSound, value, &StudioPreferences::completionSoundChanged, StudioSettings::completionSound); }
void StudioPreferences::setThemeMode(StudioThemeMode value) { assign(m_themeMode, value, &StudioPreferences::themeModeChanged, StudioSettings::themeMode); }
void StudioPreferences::setUiFontSize(int value) { assign(m_uiFontSize, value, &StudioPreferences::uiFontSizeChanged, StudioSettings::uiFontSize); }
void StudioPreferences::setCodeFontSize(int value) { assign(m_codeFontSize, value, &StudioPreferences::codeFontSizeChanged, StudioSettings::codeFontSize); }
void StudioPreferences::setToolCallDensity(double value) { assign(m_toolCallDensity, value, &StudioPreferences::toolCallDensityChanged, StudioSettings::toolCallDensity); }
void StudioPreferences::setAutoIndexFolders(bool value) { assign(m_autoIndexFolders, value, &StudioPreferences::autoIndexFoldersChanged, StudioSettings::autoIndexFolders); }
void StudioPreferences::setMaxWorktrees(int value) { assign(m_maxWorktrees, value, &StudioPreferences::maxWorktreesChanged, StudioSettings::maxWorktrees); }
void StudioPreferences::setHttpCompatMode(const QString& value) { assign(m_httpCompatMode, value, &StudioPreferences::httpCompatModeChanged, StudioSettings::httpCompatMode); }
void StudioPreferences::setTabEnabled(bool value) { assign(m_tabEnabled, value, &StudioPreferences::tabEnabledChanged, StudioSettings::tabEnabled); }
void StudioPreferences::setHooksEnabled(bool value) { assign(m_hooksEnabled, value, &StudioPreferences::hooksEnabledChanged, StudioSettings::hooksEnabled); }
void StudioPreferences::setSuperMaxEnabled(bool value) { assign(m_superMaxEnabled, value, &StudioPreferences::superMaxEnabledChanged, StudioSettings::superMaxEnabled); }
void StudioPreferences::setUseAllModelsEnabled(bool value) { assign(m_useAllModelsEnabled, value, &StudioPreferences::useAllModelsEnabledChanged, StudioSettings::useAllModelsEnabled); }
void StudioPreferences::setHyperArmyEnabled(bool value) { assign(m_hyperArmyEnabled, value, &StudioPreferences::hyperArmyEnabledChanged, StudioSettings::hyperArmyEnabled); }
void StudioPreferences::setBlueprintBeforeExecute(bool value) { assign(m_blueprintBeforeExecute, value, &StudioPreferences::blueprintBeforeExecuteChanged, StudioSettings::blueprintBeforeExecute); }
void StudioPreferences::setAutoApproveBlueprint(bool value) { assign(m_autoApproveBlueprint, value, &StudioPreferences::autoApproveBlueprintChanged, StudioSettings::autoApproveBlueprint); }
void StudioPreferences::setStrictObedience(bool value) { assign(m_strictObedience, value, &StudioPreferences::strictObedienceChanged, StudioSettings::strictObedience); }
void StudioPreferences::setAutoModelRoute(bool value) { assign(m_autoModelRoute, value, &StudioPreferences::autoModelRouteChanged, StudioSettings::autoModelRoute); }
void StudioPreferences::setAgentChatMode(AgentChatMode value) { assign(m_agentChatMode, value, &StudioPreferences::agentChatModeChanged, StudioSettings::agentChatMode); }
void StudioPreferences::setAgentPanelWidth(double value) { assign(m_agentPanelWidth, value, &StudioPreferences::agentPanelWidthChanged, StudioSettings::agentPanelWidth); }
void StudioPreferences::setSidebarWidth(double value) { assign(m_sidebarWidth, value, &StudioPreferences::sidebarWidthChanged, StudioSettings::sidebarWidth); }
void StudioPreferences::setAgentStatusColumnWidth(double value) { assign(m_agentStatusColumnWidth, value, &StudioPreferences::agentStatusColumnWidthChanged, StudioSettings::agentStatusColumnWidth); }
void StudioPreferences::setAgentPanelHidden(bool value) { assign(m_agentPanelHidden, value, &StudioPreferences::agentPanelHiddenChanged, StudioSettings::agentPanelHidden); }
void StudioPreferences::setSidebarExpanded(bool value) { assign(m_sidebarExpanded, value, &StudioPreferences::sidebarExpandedChanged, StudioSettings::sidebarExpanded); }
void StudioPreferences::setCenterOutputPanelHeight(double value) { assign(m_centerOutputPanelHeight, value, &StudioPreferences::centerOutputPanelHeightChanged, StudioSettings::centerOutputPanelHeight); }
void StudioPreferences::setCenterOutputPanelVisible(bool value) { assign(m_centerOutputPanelVisible, value, &StudioPreferences::centerOutputPanelVisibleChanged, StudioSettings::centerOutputPanelVisible); }
void StudioPreferences::setCanvasBridgeWidth(double value) { assign(m_canvasBridgeWidth, value, &StudioPreferences::canvasBridgeWidthChanged, StudioSettings::canvasBridgeWidth); }
void StudioPreferences::setSubProjectTreeWidth(double value) { assign(m_subProjectTreeWidth, value, &StudioPreferences::subProjectTreeWidthChanged, StudioSettings::subProjectTreeWidth); }
void StudioPreferences::setCollapsedRepositoryPaths(const QStringList& value) { assign(m_collapsedRepositoryPaths, value, &StudioPreferences::collapsedRepositoryPathsChanged, StudioSettings::collapsedRepositoryPaths); }

// The one value clamped on writing too: memory keeps what was set, the store a count
// the next launch can use.
void StudioPreferences::setWorkerCount(int value)
{
    m_workerCount = value;
    Q_EMIT workerCountChanged();
    Q_EMIT changed();
    StudioSettings::workerCount.set(std::clamp(value, StudioPreferencesRules::kMinWorkers, StudioPreferencesRules::kMaxWorkers), m_defaults);
}
