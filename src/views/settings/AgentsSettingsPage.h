#pragma once

#include <QWidget>

class ModelRegistry;
class SettingsToggleRow;
class StudioPreferences;

// The Agents page: how prompts queue and run, the default agent mode (saved with the
// model registry) and the switches of the many-model modes.
class AgentsSettingsPage : public QWidget {
    Q_OBJECT
public:
    AgentsSettingsPage(StudioPreferences& prefs, ModelRegistry& registry, QWidget* parent = nullptr);

    // "Use All Models" is drawn dimmed outside the max mode, and stays operable.
    static constexpr double kDimmedOpacity = 0.45;
    SettingsToggleRow* useAllModelsRow() const { return m_useAllModels; }
    double useAllModelsOpacity() const;

private:
    void followAgentMode();

    ModelRegistry& m_registry;
    SettingsToggleRow* m_useAllModels = nullptr;
};
