#pragma once

#include "models/ModelProfile.h"

#include <QList>
#include <QWidget>
#include <functional>

class FrontierProviderCard;
class ModelRegistry;
class ModelWorkbenchCard;
class ModelsPageState;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingsConnectionTest;
class UsageAnalyticsCard;

// The Models page: the remote-provider, workbench and analytics cards, then one row per
// model-server profile (the active one marked "ACTIVE", with Edit and Use), "Add Model
// Server…" and "Test Connection" with its result line. Profiles are edited in the
// window's editor sheet, through `editProfile`; nothing here deletes or reorders one.
class ModelsSettingsPage : public QWidget {
    Q_OBJECT
public:
    ModelsSettingsPage(ModelRegistry& registry, ModelsPageState& state, SettingsConnectionTest& connectionTest,
                       std::function<void(const ModelProfile&)> editProfile, QWidget* parent = nullptr);

    // The profile "Add Model Server…" opens: a fresh id and a placeholder server.
    static ModelProfile newServerTemplate();

    FrontierProviderCard* frontierCard() const { return m_frontier; }
    ModelWorkbenchCard* workbenchCard() const { return m_workbench; }
    UsageAnalyticsCard* analyticsCard() const { return m_analytics; }
    // The profile rows, in list order.
    QList<QWidget*> profileRows() const { return m_rowWidgets; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* testConnectionButton() const { return m_testConnection; }
    QLabel* connectionLine() const { return m_connectionLine; }

private:
    QWidget* profileRow(const ModelProfile& profile, bool active);
    void rebuildRows();
    void showConnectionLine();

    ModelRegistry& m_registry;
    SettingsConnectionTest& m_connectionTest;
    std::function<void(const ModelProfile&)> m_editProfile;
    FrontierProviderCard* m_frontier = nullptr;
    ModelWorkbenchCard* m_workbench = nullptr;
    UsageAnalyticsCard* m_analytics = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QWidget*> m_rowWidgets;
    QPushButton* m_add = nullptr;
    QPushButton* m_testConnection = nullptr;
    QLabel* m_connectionLine = nullptr;
};
