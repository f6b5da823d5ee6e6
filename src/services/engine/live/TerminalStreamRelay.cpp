#include "services/engine/live/TerminalStreamRelay.h"

#include "models/TerminalStreamEvent.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/tools/TerminalStream.h"

#include <QCoreApplication>

TerminalStreamRelay::TerminalStreamRelay(LiveStateHost& host, ActivityRecorder& recorder)
    : m_host(host), m_recorder(recorder), m_self(std::make_shared<TerminalStreamRelay*>(this))
{
}

TerminalStreamRelay::~TerminalStreamRelay()
{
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
    // Called on the shell runner's thread: it only queues a copy of the event. The
    // application object outlives every engine, so the queued call is always delivered,
    // and the relay is looked at only there, on the main thread.
    const std::weak_ptr<TerminalStreamRelay*> weakRelay = m_self;
    ToolExecutor::setTerminalStreamHandler([weakRelay](const TerminalStreamEvent& event) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weakRelay, event] {
                if (const std::shared_ptr<TerminalStreamRelay*> relay = weakRelay.lock())
                    (*relay)->applyTerminalStreamEvent(event);
            },
            Qt::QueuedConnection);
    });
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
