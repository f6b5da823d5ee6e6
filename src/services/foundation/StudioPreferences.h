#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/AgentChatMode.h"

class UserDefaults;

// What a prompt sent while the foreground run is busy becomes.
enum class QueueSendMode { afterCurrent, multitask };
// Whether tools run without asking (offered in the settings window only).
enum class AgentRunMode { ask, runEverything };
enum class StudioThemeMode { system, light, dark };

const char* toRaw(QueueSendMode mode);
const char* toRaw(AgentRunMode mode);
const char* toRaw(StudioThemeMode mode);
// Exact, case-sensitive matches of the raw texts; anything else is none.
std::optional<QueueSendMode> queueSendModeFromRaw(const QString& raw);
std::optional<AgentRunMode> agentRunModeFromRaw(const QString& raw);
std::optional<StudioThemeMode> studioThemeModeFromRaw(const QString& raw);

// The user's interface and agent preferences, one shared object on the main thread.
// Each value is read once from the user defaults (keys in StudioSettings.h) when the
// object is created, with its default when the key is absent or holds another type and
// with the clamps of the panel sizes and the worker count; afterwards the value in
// memory is the truth and every write stores it again (no reload, no comparison). A
// width set out of range is kept as set and comes back clamped at the next launch.
class StudioPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(QueueSendMode queueMode READ queueMode WRITE setQueueMode NOTIFY queueModeChanged)
    Q_PROPERTY(bool submitWithCmdEnter READ submitWithCmdEnter WRITE setSubmitWithCmdEnter NOTIFY submitWithCmdEnterChanged)
    Q_PROPERTY(bool agentAutocomplete READ agentAutocomplete WRITE setAgentAutocomplete NOTIFY agentAutocompleteChanged)
    Q_PROPERTY(AgentRunMode runMode READ runMode WRITE setRunMode NOTIFY runModeChanged)
    Q_PROPERTY(bool webSearchEnabled READ webSearchEnabled WRITE setWebSearchEnabled NOTIFY webSearchEnabledChanged)
    Q_PROPERTY(bool browserAutoRun READ browserAutoRun WRITE setBrowserAutoRun NOTIFY browserAutoRunChanged)
    Q_PROPERTY(bool systemNotifications READ systemNotifications WRITE setSystemNotifications NOTIFY systemNotificationsChanged)
    Q_PROPERTY(bool completionSound READ completionSound WRITE setCompletionSound NOTIFY completionSoundChanged)
    Q_PROPERTY(StudioThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(int uiFontSize READ uiFontSize WRITE setUiFontSize NOTIFY uiFontSizeChanged)
    Q_PROPERTY(int codeFontSize READ codeFontSize WRITE setCodeFontSize NOTIFY codeFontSizeChanged)
    Q_PROPERTY(double toolCallDensity READ toolCallDensity WRITE setToolCallDensity NOTIFY toolCallDensityChanged)
    Q_PROPERTY(bool autoIndexFolders READ autoIndexFolders WRITE setAutoIndexFolders NOTIFY autoIndexFoldersChanged)
    Q_PROPERTY(int maxWorktrees READ maxWorktrees WRITE setMaxWorktrees NOTIFY maxWorktreesChanged)
    Q_PROPERTY(QString httpCompatMode READ httpCompatMode WRITE setHttpCompatMode NOTIFY httpCompatModeChanged)
    Q_PROPERTY(bool tabEnabled READ tabEnabled WRITE setTabEnabled NOTIFY tabEnabledChanged)
    Q_PROPERTY(bool hooksEnabled READ hooksEnabled WRITE setHooksEnabled NOTIFY hooksEnabledChanged)
    Q_PROPERTY(bool superMaxEnabled READ superMaxEnabled WRITE setSuperMaxEnabled NOTIFY superMaxEnabledChanged)
    Q_PROPERTY(bool useAllModelsEnabled READ useAllModelsEnabled WRITE setUseAllModelsEnabled NOTIFY useAllModelsEnabledChanged)
    Q_PROPERTY(bool hyperArmyEnabled READ hyperArmyEnabled WRITE setHyperArmyEnabled NOTIFY hyperArmyEnabledChanged)
    Q_PROPERTY(bool blueprintBeforeExecute READ blueprintBeforeExecute WRITE setBlueprintBeforeExecute NOTIFY blueprintBeforeExecuteChanged)
    Q_PROPERTY(bool autoApproveBlueprint READ autoApproveBlueprint WRITE setAutoApproveBlueprint NOTIFY autoApproveBlueprintChanged)
    Q_PROPERTY(bool strictObedience READ strictObedience WRITE setStrictObedience NOTIFY strictObedienceChanged)
    Q_PROPERTY(bool autoModelRoute READ autoModelRoute WRITE setAutoModelRoute NOTIFY autoModelRouteChanged)
    Q_PROPERTY(int workerCount READ workerCount WRITE setWorkerCount NOTIFY workerCountChanged)
    Q_PROPERTY(AgentChatMode agentChatMode READ agentChatMode WRITE setAgentChatMode NOTIFY agentChatModeChanged)
    Q_PROPERTY(double agentPanelWidth READ agentPanelWidth WRITE setAgentPanelWidth NOTIFY agentPanelWidthChanged)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth WRITE setSidebarWidth NOTIFY sidebarWidthChanged)
    Q_PROPERTY(double agentStatusColumnWidth READ agentStatusColumnWidth WRITE setAgentStatusColumnWidth NOTIFY agentStatusColumnWidthChanged)
    Q_PROPERTY(bool agentPanelHidden READ agentPanelHidden WRITE setAgentPanelHidden NOTIFY agentPanelHiddenChanged)
    Q_PROPERTY(bool sidebarExpanded READ sidebarExpanded WRITE setSidebarExpanded NOTIFY sidebarExpandedChanged)
    Q_PROPERTY(double centerOutputPanelHeight READ centerOutputPanelHeight WRITE setCenterOutputPanelHeight NOTIFY centerOutputPanelHeightChanged)
    Q_PROPERTY(bool centerOutputPanelVisible READ centerOutputPanelVisible WRITE setCenterOutputPanelVisible NOTIFY centerOutputPanelVisibleChanged)
    Q_PROPERTY(double canvasBridgeWidth READ canvasBridgeWidth WRITE setCanvasBridgeWidth NOTIFY canvasBridgeWidthChanged)
    Q_PROPERTY(double subProjectTreeWidth READ subProjectTreeWidth WRITE setSubProjectTreeWidth NOTIFY subProjectTreeWidthChanged)
    Q_PROPERTY(QStringList collapsedRepositoryPaths READ collapsedRepositoryPaths WRITE setCollapsedRepositoryPaths NOTIFY collapsedRepositoryPathsChanged)

public:
    explicit StudioPreferences(UserDefaults& defaults, QObject* parent = nullptr);
    static StudioPreferences& shared();

    QueueSendMode queueMode() const { return m_queueMode; }
    bool submitWithCmdEnter() const { return m_submitWithCmdEnter; }
    bool agentAutocomplete() const { return m_agentAutocomplete; }
    AgentRunMode runMode() const { return m_runMode; }
    bool webSearchEnabled() const { return m_webSearchEnabled; }
    bool browserAutoRun() const { return m_browserAutoRun; }
    bool systemNotifications() const { return m_systemNotifications; }
    bool completionSound() const { return m_completionSound; }
    StudioThemeMode themeMode() const { return m_themeMode; }
    int uiFontSize() const { return m_uiFontSize; }
    int codeFontSize() const { return m_codeFontSize; }
    double toolCallDensity() const { return m_toolCallDensity; }
    bool autoIndexFolders() const { return m_autoIndexFolders; }
    int maxWorktrees() const { return m_maxWorktrees; }
    QString httpCompatMode() const { return m_httpCompatMode; }
    bool tabEnabled() const { return m_tabEnabled; }
    bool hooksEnabled() const { return m_hooksEnabled; }
    bool superMaxEnabled() const { return m_superMaxEnabled; }
    bool useAllModelsEnabled() const { return m_useAllModelsEnabled; }
    bool hyperArmyEnabled() const { return m_hyperArmyEnabled; }
    bool blueprintBeforeExecute() const { return m_blueprintBeforeExecute; }
    bool autoApproveBlueprint() const { return m_autoApproveBlueprint; }
    bool strictObedience() const { return m_strictObedience; }
    bool autoModelRoute() const { return m_autoModelRoute; }
    int workerCount() const { return m_workerCount; }
    AgentChatMode agentChatMode() const { return m_agentChatMode; }
    double agentPanelWidth() const { return m_agentPanelWidth; }
    double sidebarWidth() const { return m_sidebarWidth; }
    double agentStatusColumnWidth() const { return m_agentStatusColumnWidth; }
    bool agentPanelHidden() const { return m_agentPanelHidden; }
    bool sidebarExpanded() const { return m_sidebarExpanded; }
    double centerOutputPanelHeight() const { return m_centerOutputPanelHeight; }
    bool centerOutputPanelVisible() const { return m_centerOutputPanelVisible; }
    double canvasBridgeWidth() const { return m_canvasBridgeWidth; }
    double subProjectTreeWidth() const { return m_subProjectTreeWidth; }
    QStringList collapsedRepositoryPaths() const { return m_collapsedRepositoryPaths; }

    void setQueueMode(QueueSendMode value);
    void setSubmitWithCmdEnter(bool value);
    void setAgentAutocomplete(bool value);
    void setRunMode(AgentRunMode value);
    void setWebSearchEnabled(bool value);
    void setBrowserAutoRun(bool value);
    void setSystemNotifications(bool value);
    void setCompletionSound(bool value);
    void setThemeMode(StudioThemeMode value);
    void setUiFontSize(int value);
    void setCodeFontSize(int value);
    void setToolCallDensity(double value);
    void setAutoIndexFolders(bool value);
    void setMaxWorktrees(int value);
    void setHttpCompatMode(const QString& value);
    void setTabEnabled(bool value);
    void setHooksEnabled(bool value);
    void setSuperMaxEnabled(bool value);
    void setUseAllModelsEnabled(bool value);
    void setHyperArmyEnabled(bool value);
    void setBlueprintBeforeExecute(bool value);
    void setAutoApproveBlueprint(bool value);
    void setStrictObedience(bool value);
    void setAutoModelRoute(bool value);
    void setWorkerCount(int value);
    void setAgentChatMode(AgentChatMode value);
    void setAgentPanelWidth(double value);
    void setSidebarWidth(double value);
    void setAgentStatusColumnWidth(double value);
    void setAgentPanelHidden(bool value);
    void setSidebarExpanded(bool value);
    void setCenterOutputPanelHeight(double value);
    void setCenterOutputPanelVisible(bool value);
    void setCanvasBridgeWidth(double value);
    void setSubProjectTreeWidth(double value);
    void setCollapsedRepositoryPaths(const QStringList& value);

Q_SIGNALS:
    // Emitted on every write, also of an unchanged value.
    void changed();
    void queueModeChanged();
    void submitWithCmdEnterChanged();
    void agentAutocompleteChanged();
    void runModeChanged();
    void webSearchEnabledChanged();
    void browserAutoRunChanged();
    void systemNotificationsChanged();
    void completionSoundChanged();
    void themeModeChanged();
    void uiFontSizeChanged();
    void codeFontSizeChanged();
    void toolCallDensityChanged();
    void autoIndexFoldersChanged();
    void maxWorktreesChanged();
    void httpCompatModeChanged();
    void tabEnabledChanged();
    void hooksEnabledChanged();
    void superMaxEnabledChanged();
    void useAllModelsEnabledChanged();
    void hyperArmyEnabledChanged();
    void blueprintBeforeExecuteChanged();
    void autoApproveBlueprintChanged();
    void strictObedienceChanged();
    void autoModelRouteChanged();
    void workerCountChanged();
    void agentChatModeChanged();
    void agentPanelWidthChanged();
    void sidebarWidthChanged();
    void agentStatusColumnWidthChanged();
    void agentPanelHiddenChanged();
    void sidebarExpandedChanged();
    void centerOutputPanelHeightChanged();
    void centerOutputPanelVisibleChanged();
    void canvasBridgeWidthChanged();
    void subProjectTreeWidthChanged();
    void collapsedRepositoryPathsChanged();

private:
    UserDefaults& m_defaults;
    QueueSendMode m_queueMode;
    bool m_submitWithCmdEnter;
    bool m_agentAutocomplete;
    AgentRunMode m_runMode;
    bool m_webSearchEnabled;
    bool m_browserAutoRun;
    bool m_systemNotifications;
    bool m_completionSound;
    StudioThemeMode m_themeMode;
    int m_uiFontSize;
    int m_codeFontSize;
    double m_toolCallDensity;
    bool m_autoIndexFolders;
    int m_maxWorktrees;
    QString m_httpCompatMode;
    bool m_tabEnabled;
    bool m_hooksEnabled;
    bool m_superMaxEnabled;
    bool m_useAllModelsEnabled;
    bool m_hyperArmyEnabled;
    bool m_blueprintBeforeExecute;
    bool m_autoApproveBlueprint;
    bool m_strictObedience;
    bool m_autoModelRoute;
    int m_workerCount;
    AgentChatMode m_agentChatMode;
    double m_agentPanelWidth;
    double m_sidebarWidth;
    double m_agentStatusColumnWidth;
    bool m_agentPanelHidden;
    bool m_sidebarExpanded;
    double m_centerOutputPanelHeight;
    bool m_centerOutputPanelVisible;
    double m_canvasBridgeWidth;
    double m_subProjectTreeWidth;
    QStringList m_collapsedRepositoryPaths;

    template <typename T, typename S>
    void assign(T& field, T value, void (StudioPreferences::*notify)(), const S& setting);
};
