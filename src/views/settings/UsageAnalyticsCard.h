#pragma once

#include "views/settings/SettingsCard.h"

class ModelsPageState;
class QLabel;
class QPushButton;

// The analytics card of the Models page: calls and estimated tokens of the remote
// provider, in total and per model. Live until Refresh or Reset fetch a text, which then
// stays until the next press or until the settings window is opened anew.
class UsageAnalyticsCard : public SettingsCard {
    Q_OBJECT
public:
    explicit UsageAnalyticsCard(ModelsPageState& state, QWidget* parent = nullptr);

    QLabel* usageText() const { return m_text; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* resetButton() const { return m_reset; }

private:
    void refresh();

    ModelsPageState& m_state;
    QLabel* m_text = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_reset = nullptr;
};
