#pragma once

#include "services/ai/FrontierProvider.h"
#include "views/settings/SettingsCard.h"

class ModelsPageState;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The remote-provider card of the Models page: the switch, provider, custom base URL,
// model, key, fast and advisor modes, the key test, and under a divider the two
// local-model switches with the local summary. Every control writes its setting at
// once (the key into the secret store) and follows the settings when anything else
// changes them.
class FrontierProviderCard : public SettingsCard {
    Q_OBJECT
public:
    explicit FrontierProviderCard(ModelsPageState& state, QWidget* parent = nullptr);

    QCheckBox* enabledSwitch() const { return m_enabled; }
    QComboBox* providerPicker() const { return m_provider; }
    QLabel* keyHint() const { return m_hint; }
    QLineEdit* customBaseField() const { return m_customBase; }
    QLineEdit* modelField() const { return m_model; }
    QLineEdit* keyField() const { return m_key; }
    QCheckBox* fastModeSwitch() const { return m_fast; }
    QCheckBox* advisorSwitch() const { return m_advisor; }
    QLabel* advisorLine() const { return m_advisorLine; }
    QPushButton* testButton() const { return m_test; }
    QLabel* statusLine() const { return m_status; }
    QLabel* testLine() const { return m_testLine; }
    QCheckBox* localAdvisorSwitch() const { return m_localAdvisor; }
    QCheckBox* directBuildSwitch() const { return m_directBuild; }
    QLabel* localSummary() const { return m_localSummary; }

    // The key hint of a provider: where its key is made.
    static QString keyHintText(FrontierProvider provider);

private:
    // A switch that writes `setting` when the user flips it.
    QCheckBox* addSwitch(const QString& title, const Setting<bool>& setting);
    QLineEdit* addField(const QString& label, bool secret);
    void buildFrontierRows();
    void buildLocalRows();
    void refresh();
    void refreshKey();
    void showTestLine();

    ModelsPageState& m_state;
    bool m_keyEdited = false;
    QCheckBox* m_enabled = nullptr;
    QComboBox* m_provider = nullptr;
    QLabel* m_hint = nullptr;
    QLineEdit* m_customBase = nullptr;
    QLineEdit* m_model = nullptr;
    QLineEdit* m_key = nullptr;
    QCheckBox* m_fast = nullptr;
    QCheckBox* m_advisor = nullptr;
    QLabel* m_advisorLine = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_testLine = nullptr;
    QCheckBox* m_localAdvisor = nullptr;
    QCheckBox* m_directBuild = nullptr;
    QLabel* m_localSummary = nullptr;
};
