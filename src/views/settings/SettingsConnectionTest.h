#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class ModelRegistry;

// The settings window's last connection-test line, which the network diagnostic and the
// models page both write and the network page shows. Lives as long as the window: a
// test that ends after the window closed is logged, and its line dropped.
class SettingsConnectionTest : public QObject {
    Q_OBJECT
public:
    explicit SettingsConnectionTest(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Diagnostics started and not finished yet.
    int running() const { return m_running; }

    // Tests the active profile's connection, keeps the line and logs
    // "Network diag: <line>". Each call runs on its own; the last to finish wins.
    QCoro::Task<> runDiagnostic(ModelRegistry& registry);
    // The models page's "Test Connection": the same test, logged as "Model test: <line>".
    QCoro::Task<> runModelTest(ModelRegistry& registry);

Q_SIGNALS:
    void textChanged();
    void runningChanged();

private:
    QCoro::Task<> run(ModelRegistry& registry, QString logPrefix);

    QString m_text;
    int m_running = 0;
};
