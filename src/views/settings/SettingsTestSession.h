#pragma once

#include "services/selftest/SettingsTestRunner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

class ModelRegistry;

// The Run Tests page's state, kept by the settings window so that it outlives the page:
// the rows of the last self-test run and whether a run is under way. One run at a time
// per window. The rows of the previous run stay until the first row of the next one
// arrives; from then on the rows grow as the steps finish.
class SettingsTestSession : public QObject {
    Q_OBJECT
public:
    explicit SettingsTestSession(ModelRegistry& registry, QObject* parent = nullptr);

    QList<SettingsTestRunner::Result> results() const { return m_results; }
    bool isTesting() const { return m_testing; }

    // Starts a run; false (and nothing started) while one is under way.
    bool start();

Q_SIGNALS:
    void resultsChanged();
    void testingChanged();

private:
    QCoro::Task<> run();
    void takeRow(const SettingsTestRunner::Result& row);

    ModelRegistry& m_registry;
    QList<SettingsTestRunner::Result> m_results;
    bool m_testing = false;
    bool m_replaceOnNextRow = false;
};
