#pragma once

#include "services/media/MediaCheckpoint.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsConnectionTest;
class SettingsStepper;
class SettingsToggleRow;

// The Media AI page: the active image model, the built-in presets, the image servers,
// the GPU policy with its live status, the Gemini, ElevenLabs and Meshy keys, the
// ElevenLabs voice, the output folder and the media test. Every control writes its
// setting at once; the keys go to the secret store, never to the defaults.
class MediaSettingsPage : public QWidget {
    Q_OBJECT
public:
    MediaSettingsPage(SettingsConnectionTest& connectionTest, QWidget* parent = nullptr);

    static constexpr double kDimmedOpacity = 0.55;
    static constexpr int kDefaultIdleMinutes = 2;

    // "Queues when GPU is busy; throttles if agent CPU > <cap>%.": the stored cap as a
    // whole number, 5 when it is absent, not above 0, not finite or too large.
    static QString cpuCapCaption();
    // One line per report row: "✓" or "○", the name and the detail.
    static QString mediaTestText(const QList<MediaCheckpoint::ReportRow>& rows);

    QComboBox* checkpointPicker() const { return m_checkpoint; }
    SettingsToggleRow* forceGPUToggle() const { return m_forceGPU; }
    SettingsStepper* idleStepper() const { return m_idleMinutes; }
    double forceGPUOpacity() const;
    double idleStepperOpacity() const;
    QLineEdit* field(const QString& objectName) const;
    QPushButton* testButton() const { return m_test; }
    QLabel* resultText() const { return m_result; }

private:
    void addCheckpointGroups();
    void addServerGroups();
    void addGpuGroup();
    void addKeyGroups();
    void refreshGpu();
    void refreshResult();
    QCoro::Task<> runMediaTest();

    SettingsConnectionTest& m_connectionTest;
    QComboBox* m_checkpoint = nullptr;
    SettingsToggleRow* m_preferGPU = nullptr;
    SettingsToggleRow* m_forceGPU = nullptr;
    SettingsToggleRow* m_quietWhenIdle = nullptr;
    QWidget* m_idleRow = nullptr;
    QLabel* m_idleLabel = nullptr;
    SettingsStepper* m_idleMinutes = nullptr;
    QLabel* m_cpuCap = nullptr;
    QLabel* m_policyStatus = nullptr;
    QLabel* m_throttleStatus = nullptr;
    QLabel* m_idleStatus = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_result = nullptr;
};
