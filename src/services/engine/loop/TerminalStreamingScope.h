#pragma once

#include "services/engine/loop/AgentLoopObserver.h"

#include <QObject>
#include <QPointer>

// One open terminal-streaming scope: opened with the terminal shown, closed exactly once,
// by end() or on whichever path leaves the scope first. Once `context` is gone the
// observer is gone with it and nothing is closed.
class TerminalStreamingScope {
public:
    TerminalStreamingScope(QObject& context, AgentLoopObserver& observer) : m_context(&context), m_observer(observer)
    {
        observer.activateTerminalStreaming(true);
    }
    ~TerminalStreamingScope() { end(); }
    void end()
    {
        if (m_context)
            m_observer.endTerminalStreaming();
        m_context = nullptr;
    }
    TerminalStreamingScope(const TerminalStreamingScope&) = delete;
    TerminalStreamingScope& operator=(const TerminalStreamingScope&) = delete;

private:
    QPointer<QObject> m_context;
    AgentLoopObserver& m_observer;
};
