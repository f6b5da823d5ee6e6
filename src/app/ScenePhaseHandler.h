#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QGuiApplication;

// Follows the application's state as the window system reports it: back in front, the
// project list drops folders that are gone; leaving the front (another application
// active, or hidden), the local models go quiet and the chat is saved. Only changes
// count: the activation at launch is the starting state, not a change. Main thread.
class ScenePhaseHandler : public QObject {
    Q_OBJECT
public:
    enum class Phase { active, inactive, background };
    // Inactive is inactive; hidden and suspended are background.
    static Phase phaseOf(Qt::ApplicationState state);

    struct Actions {
        std::function<void()> becameActive;
        // Into inactive or background, each time.
        std::function<void()> leftForeground;
    };

    explicit ScenePhaseHandler(Actions actions, QObject* parent = nullptr);

    // Follows `application`'s state changes from now on.
    void attach(QGuiApplication& application);
    // One reported state.
    void handle(Qt::ApplicationState state);

private:
    Actions m_actions;
    std::optional<Phase> m_phase;
};
