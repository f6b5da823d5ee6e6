#pragma once

#include <QWidget>

class DuziveServerStore;
class ModelRegistry;
class QLabel;
class QPushButton;
class SettingsConnectionTest;
class StudioPreferences;

// The Network page: the server list, the HTTP compatibility choice and the network
// diagnostic, which tests the active model profile's connection.
class NetworkSettingsPage : public QWidget {
    Q_OBJECT
public:
    NetworkSettingsPage(StudioPreferences& prefs, ModelRegistry& registry, DuziveServerStore& servers,
                        SettingsConnectionTest& connectionTest, QWidget* parent = nullptr);

    // "Required: <LAN Ollama host:port> (LAN), <gateway host:port> (remote)".
    static QString requiredLine();
    QPushButton* diagnosticButton() const { return m_diagnose; }
    QLabel* resultLine() const { return m_result; }

private:
    void refresh();

    ModelRegistry& m_registry;
    SettingsConnectionTest& m_connectionTest;
    QPushButton* m_diagnose = nullptr;
    QLabel* m_running = nullptr;
    QLabel* m_result = nullptr;
};
