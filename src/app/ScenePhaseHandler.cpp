#include "app/ScenePhaseHandler.h"

#include <QGuiApplication>

ScenePhaseHandler::Phase ScenePhaseHandler::phaseOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return Phase::active;
    case Qt::ApplicationInactive:
        return Phase::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        return Phase::background;
    }
    return Phase::background;
}

ScenePhaseHandler::ScenePhaseHandler(Actions actions, QObject* parent)
    : QObject(parent)
    , m_actions(std::move(actions))
{
}

void ScenePhaseHandler::attach(QGuiApplication& application)
{
    connect(&application, &QGuiApplication::applicationStateChanged, this, &ScenePhaseHandler::handle);
}

void ScenePhaseHandler::handle(Qt::ApplicationState state)
{
    const Phase phase = phaseOf(state);
    // Until the application was first in front, the window system is still starting it:
    // that first activation is where it starts, not a change.
    if (!m_phase) {
        if (phase == Phase::active)
            m_phase = phase;
        return;
    }
    const bool changed = *m_phase != phase;
    m_phase = phase;
    if (!changed)
        return;
    if (phase == Phase::active) {
        if (m_actions.becameActive)
            m_actions.becameActive();
    } else if (m_actions.leftForeground) {
        m_actions.leftForeground();
    }
}
