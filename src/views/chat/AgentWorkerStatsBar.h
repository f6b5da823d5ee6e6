#pragma once

#include "models/AgentJob.h"

#include <QList>
#include <QWidget>

class LiveState;
class LineClampedLabel;
class ModelRegistry;
class QLabel;
class StudioPreferences;

// The one-line summary at the top of the chat's footer: the live worker army, how many
// jobs run now, the model in use and the connection to the model server. It keeps
// nothing of its own and follows the engine, the registry and the preferences.
class AgentWorkerStatsBar : public QWidget {
    Q_OBJECT

public:
    AgentWorkerStatsBar(const LiveState& live, ModelRegistry& registry, StudioPreferences& prefs,
                        QWidget* parent = nullptr);

    // Jobs running now, foreground and background alike; queued and ended ones are not.
    static int runningJobsCount(const QList<AgentJob>& jobs);

    QLabel* iconLabel() const { return m_icon; }
    LineClampedLabel* armyLabel() const { return m_army; }
    // "<n> running", hidden while no job runs.
    QLabel* runningLabel() const { return m_running; }
    LineClampedLabel* modelLabel() const { return m_model; }
    // Hidden while the engine has no connection line.
    LineClampedLabel* connectionLabel() const { return m_connection; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshArmy();
    void refreshRunning();
    void refreshModel();
    void refreshConnection();

    const LiveState& m_live;
    ModelRegistry& m_registry;
    StudioPreferences& m_prefs;
    QLabel* m_icon = nullptr;
    LineClampedLabel* m_army = nullptr;
    QLabel* m_running = nullptr;
    LineClampedLabel* m_model = nullptr;
    LineClampedLabel* m_connection = nullptr;
};
