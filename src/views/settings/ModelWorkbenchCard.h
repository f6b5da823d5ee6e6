#pragma once

#include "views/settings/SettingsCard.h"

class ModelRegistry;
class ModelsPageState;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// The workbench card of the Models page: a prompt, Run, and the answer below. A run
// changes nothing in any project, chat or job.
class ModelWorkbenchCard : public SettingsCard {
    Q_OBJECT
public:
    ModelWorkbenchCard(ModelsPageState& state, ModelRegistry& registry, QWidget* parent = nullptr);

    QPlainTextEdit* promptEditor() const { return m_prompt; }
    QPushButton* runButton() const { return m_run; }
    QLabel* output() const { return m_output; }
    QScrollArea* outputArea() const { return m_outputArea; }

    // Run is offered for a prompt with anything but spaces and tabs (a line break counts).
    static bool canRun(const QString& prompt);

private:
    void refresh();

    ModelsPageState& m_state;
    ModelRegistry& m_registry;
    QPlainTextEdit* m_prompt = nullptr;
    QPushButton* m_run = nullptr;
    QScrollArea* m_outputArea = nullptr;
    QLabel* m_output = nullptr;
};
