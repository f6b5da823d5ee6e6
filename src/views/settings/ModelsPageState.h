#pragma once

#include "views/settings/FrontierKeyTest.h"
#include "views/settings/ModelWorkbench.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class ModelRegistry;

// What the Models page shows that is no setting: the key test's line, the workbench's
// prompt, output and run, and the analytics card's fetched text. It belongs to the
// settings window, so it outlives a switch to another page; a test or run that ends
// after the window closed is dropped.
class ModelsPageState : public QObject {
    Q_OBJECT
public:
    explicit ModelsPageState(QObject* parent = nullptr);

    QString frontierTest() const { return m_frontierTest; }
    // Shows "Testing…" and starts one key test; each press runs on its own and the last
    // to finish decides the line.
    void startKeyTest(const FrontierKeyTest::Request& request);

    QString workbenchPrompt() const { return m_workbenchPrompt; }
    void setWorkbenchPrompt(const QString& prompt);
    QString workbenchOutput() const { return m_workbenchOutput; }
    bool workbenchBusy() const { return m_workbenchBusy; }
    // Runs the prompt as typed; the previous output stays until the new one replaces it.
    void startWorkbench(ModelRegistry& registry);

    // Empty while the card shows the live summary.
    QString analyticsText() const { return m_analyticsText; }
    void setAnalyticsText(const QString& text);

Q_SIGNALS:
    void frontierTestChanged();
    void workbenchChanged();
    void analyticsTextChanged();

private:
    QCoro::Task<> keyTest(FrontierKeyTest::Request request);
    QCoro::Task<> workbench(ModelWorkbench::Request request);

    QString m_frontierTest;
    QString m_workbenchPrompt;
    QString m_workbenchOutput;
    bool m_workbenchBusy = false;
    QString m_analyticsText;
};
