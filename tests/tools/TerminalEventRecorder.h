#pragma once

#include "services/tools/TerminalStream.h"

#include <QList>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Installs the process-wide stream handler for one test and records every event.
class TerminalEventRecorder {
public:
    TerminalEventRecorder()
    {
        ToolExecutor::setTerminalStreamHandler([this](const TerminalStreamEvent& event) {
            std::lock_guard lock(m_mutex);
            m_events.append(event);
            m_changed.notify_all();
        });
    }
    ~TerminalEventRecorder() { ToolExecutor::setTerminalStreamHandler({}); }

    QList<TerminalStreamEvent> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    // The text of every output event, in order.
    QString outputText() const
    {
        QString text;
        for (const auto& event : events()) {
            if (event.kind == TerminalStreamEvent::Kind::Output)
                text += event.text;
        }
        return text;
    }

    // Waits (at most `limit`) until an event satisfies `predicate`.
    template <typename Predicate>
    bool waitFor(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] {
            for (const auto& event : m_events) {
                if (predicate(event))
                    return true;
            }
            return false;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<TerminalStreamEvent> m_events;
};
