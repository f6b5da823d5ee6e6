#include "services/engine/live/TerminalStreamRelay.h"

#include "models/TerminalStreamEvent.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/tools/TerminalStream.h"

#include <QCoreApplication>
#include <mutex>
#include <utility>
#include <vector>

struct TerminalStreamRelay::Inbox {
    TerminalStreamRelay* relay = nullptr; // read and cleared on the main thread only
    std::mutex mutex;
    std::vector<TerminalStreamEvent> events;
    bool callQueued = false;

    // On the runner's thread: keeps the event and says whether a call must be queued.
    bool put(const TerminalStreamEvent& event)
    {
        const std::lock_guard lock(mutex);
        if (event.kind == TerminalStreamEvent::Kind::Output && !events.empty()
            && events.back().kind == TerminalStreamEvent::Kind::Output && events.back().runId == event.runId)
            events.back().text += event.text;
        else
            events.push_back(event);
        return !std::exchange(callQueued, true);
    }
    // The events to apply now, with at most `budget` units of output text: a command
    // that prints megabytes at once is taken in over a few turns of the main loop, in
    // order, instead of holding it. `more` says whether some wait for another call.
    std::vector<TerminalStreamEvent> take(qsizetype budget, bool& more)
    {
        const std::lock_guard lock(mutex);
        std::vector<TerminalStreamEvent> taken;
        std::size_t whole = 0;
        for (; whole < events.size() && budget > 0; ++whole) {
            TerminalStreamEvent& event = events[whole];
            if (event.kind == TerminalStreamEvent::Kind::Output && event.text.size() > budget) {
                // Cut between characters' UTF-16 units only: the pieces are pieces of a
                // stream, as the runner's own are.
                const qsizetype cut = event.text.at(budget - 1).isHighSurrogate() ? budget - 1 : budget;
                TerminalStreamEvent part = event;
                part.text = event.text.first(cut);
                event.text.remove(0, cut);
                taken.push_back(std::move(part));
                break;
            }
            if (event.kind == TerminalStreamEvent::Kind::Output)
                budget -= event.text.size();
            taken.push_back(std::move(event));
        }
        events.erase(events.begin(), events.begin() + std::ptrdiff_t(whole));
        more = !events.empty();
        callQueued = more;
        return taken;
    }

    // Queues the call that applies what waits, on the main thread.
    static void queueDrain(const std::weak_ptr<Inbox>& weakInbox)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weakInbox] {
                const std::shared_ptr<Inbox> inbox = weakInbox.lock();
                if (inbox && inbox->relay)
                    inbox->relay->drain();
            },
            Qt::QueuedConnection);
    }
};

namespace {

// The output units one call applies: masking, counting and showing 64 Ki of output
// takes a few milliseconds.
constexpr qsizetype kDrainUnits = 64 * 1024;

} // namespace

TerminalStreamRelay::TerminalStreamRelay(LiveStateHost& host, ActivityRecorder& recorder)
    : m_host(host), m_recorder(recorder), m_inbox(std::make_shared<Inbox>())
{
    m_inbox->relay = this;
}

TerminalStreamRelay::~TerminalStreamRelay()
{
    // The runner's thread may hold the inbox a moment longer than this relay lives.
    m_inbox->relay = nullptr;
    if (m_terminalStreamDepth > 0)
        ToolExecutor::setTerminalStreamHandler({});
}

void TerminalStreamRelay::appendTerminalStream(const QString& chunk)
{
    if (chunk.isEmpty())
        return;
    m_recorder.appendTerminalOutput(chunk);
}

void TerminalStreamRelay::appendTerminalCommand(const QString& command, const std::optional<QString>& cwd)
{
    const bool hasFolder = cwd && !cwd->isEmpty();
    QString line = QStringLiteral("$ ") + command;
    if (hasFolder)
        line += QStringLiteral("  # ") + *cwd;
    m_recorder.appendLog(line);
    m_recorder.appendLiveFeed(LiveActivityFeedKind::terminal, QStringLiteral("$ ") + command,
                              hasFolder ? QStringLiteral(" (") + *cwd + QLatin1Char(')') : QString());
}

void TerminalStreamRelay::activateTerminalStreaming(bool showPanel)
{
    m_terminalStreamDepth += 1;
    if (m_terminalStreamDepth != 1)
        return;
    if (showPanel)
        m_host.showTerminal();
    // Called on the shell runner's thread: it only keeps a copy of the event and, when
    // none is waiting, queues the call that applies them. The application object
    // outlives every engine, so the queued call is always delivered, and the relay is
    // looked at only there, on the main thread.
    const std::weak_ptr<Inbox> weakInbox = m_inbox;
    ToolExecutor::setTerminalStreamHandler([weakInbox](const TerminalStreamEvent& event) {
        const std::shared_ptr<Inbox> inbox = weakInbox.lock();
        if (!inbox || !inbox->put(event))
            return;
        Inbox::queueDrain(weakInbox);
    });
}

void TerminalStreamRelay::drain()
{
    bool more = false;
    for (const TerminalStreamEvent& event : m_inbox->take(kDrainUnits, more))
        applyTerminalStreamEvent(event);
    if (more)
        Inbox::queueDrain(m_inbox);
}

void TerminalStreamRelay::endTerminalStreaming()
{
    if (m_terminalStreamDepth < 1)
        return;
    m_terminalStreamDepth -= 1;
    if (m_terminalStreamDepth == 0)
        ToolExecutor::setTerminalStreamHandler({});
}

void TerminalStreamRelay::applyTerminalStreamEvent(const TerminalStreamEvent& event)
{
    switch (event.kind) {
    case TerminalStreamEvent::Kind::BeginCommand:
        m_host.showTerminal();
        appendTerminalCommand(event.command, event.cwd);
        break;
    case TerminalStreamEvent::Kind::Output:
        appendTerminalStream(event.text);
        break;
    case TerminalStreamEvent::Kind::End:
        if (event.exitCode && *event.exitCode != 0)
            appendTerminalStream(QStringLiteral("\n[exit ") + QString::number(*event.exitCode)
                                 + QStringLiteral("]\n"));
        break;
    }
}
