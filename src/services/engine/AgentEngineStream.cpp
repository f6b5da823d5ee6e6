#include "services/engine/AgentEngine.h"

#include "models/TerminalStreamEvent.h"
#include "platform/Clipboard.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/foundation/SecretRedactor.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/TerminalStream.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QPointer>

// The terminal log's live stream from the shell runner, the plain-text transcripts with
// their copy commands, and the connection line.

namespace {

QString streamRoleLabel(ChatMessageRole role)
{
    switch (role) {
    case ChatMessageRole::user:
        return QStringLiteral("User");
    case ChatMessageRole::assistant:
    case ChatMessageRole::streaming:
        return QStringLiteral("Assistant");
    case ChatMessageRole::toolLog:
        return QStringLiteral("Tool");
    case ChatMessageRole::canvas:
        return QStringLiteral("Canvas");
    case ChatMessageRole::media:
        return QStringLiteral("Media");
    case ChatMessageRole::jobComplete:
        return QStringLiteral("Complete");
    case ChatMessageRole::jobProgress:
        return QStringLiteral("Progress");
    case ChatMessageRole::planChoice:
        return QStringLiteral("Plan");
    case ChatMessageRole::workTrace:
        return QStringLiteral("Work");
    }
    return QString();
}

QString streamAttachmentPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

} // namespace

void AgentEngine::appendTerminalStream(const QString& chunk)
{
    if (chunk.isEmpty())
        return;
    appendTerminalText(SecretRedactor::redact(chunk));
}

void AgentEngine::appendTerminalCommand(const QString& command, const std::optional<QString>& cwd)
{
    const bool hasFolder = cwd && !cwd->isEmpty();
    QString line = QStringLiteral("$ ") + command;
    if (hasFolder)
        line += QStringLiteral("  # ") + *cwd;
    appendLog(line);
    appendLiveFeed(LiveActivityFeedKind::terminal, QStringLiteral("$ ") + command,
                   hasFolder ? QStringLiteral(" (") + *cwd + QLatin1Char(')') : QString());
}

void AgentEngine::activateTerminalStreaming(bool showPanel)
{
    m_state.terminalStreamDepth += 1;
    if (m_state.terminalStreamDepth != 1)
        return;
    if (showPanel && m_workspaceActions)
        m_workspaceActions->showTerminal();
    // Called on the shell runner's thread: it only queues a copy of the event. The
    // application object outlives every engine, so the queued call is always delivered,
    // and the engine is looked at only there, on the main thread.
    const QPointer<AgentEngine> weakEngine(this);
    ToolExecutor::setTerminalStreamHandler([weakEngine](const TerminalStreamEvent& event) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weakEngine, event] {
                if (weakEngine)
                    weakEngine->applyTerminalStreamEvent(event);
            },
            Qt::QueuedConnection);
    });
}

void AgentEngine::endTerminalStreaming()
{
    if (m_state.terminalStreamDepth < 1)
        return;
    m_state.terminalStreamDepth -= 1;
    if (m_state.terminalStreamDepth == 0)
        ToolExecutor::setTerminalStreamHandler({});
}

void AgentEngine::applyTerminalStreamEvent(const TerminalStreamEvent& event)
{
    switch (event.kind) {
    case TerminalStreamEvent::Kind::BeginCommand:
        if (m_workspaceActions)
            m_workspaceActions->showTerminal();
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

QString AgentEngine::exportChatTranscript() const
{
    QStringList blocks;
    for (const ChatMessage& message : m_state.messages) {
        const QString text = Text::trimmed(message.text);
        if (text.isEmpty())
            continue;
        QString block = QLatin1Char('[') + message.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral("] ") + streamRoleLabel(message.role) + QStringLiteral(": ") + text;
        if (!message.attachments.isEmpty()) {
            QStringList paths;
            for (const ChatAttachment& attachment : message.attachments)
                paths.append(streamAttachmentPath(attachment.url));
            block += QStringLiteral("\n  [attachments: ") + paths.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
        blocks.append(block);
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QString AgentEngine::exportLiveActivityTranscript() const
{
    QStringList parts;
    if (!m_state.liveActivityFeed.isEmpty()) {
        QStringList lines;
        lines.reserve(m_state.liveActivityFeed.size());
        for (const LiveActivityFeedEntry& entry : m_state.liveActivityFeed)
            lines.append(entry.logLine());
        parts.append(lines.join(QLatin1Char('\n')));
    }
    if (!m_state.terminalLog.isEmpty()) {
        if (!parts.isEmpty())
            parts.append(QString());
        parts.append(QStringLiteral("--- terminal ---"));
        parts.append(m_state.terminalLog);
    }
    if (!m_state.compactLiveStatus.isEmpty()) {
        parts.append(QString());
        parts.append(QStringLiteral("Status: ") + m_state.compactLiveStatus);
    }
    return parts.join(QLatin1Char('\n'));
}

void AgentEngine::copyChatToPasteboard()
{
    Clipboard::copyPlainText(exportChatTranscript());
    logActivity(QStringLiteral("doc.on.doc"), QStringLiteral("Copied chat"),
                QString::number(m_state.messages.size()) + QStringLiteral(" messages"));
}

void AgentEngine::copyLiveActivityToPasteboard()
{
    // The count is taken first: logging the copy adds a feed row of its own.
    const qsizetype lines = m_state.liveActivityFeed.size();
    Clipboard::copyPlainText(exportLiveActivityTranscript());
    logActivity(QStringLiteral("doc.on.doc"), QStringLiteral("Copied activity"),
                QString::number(lines) + QStringLiteral(" lines"));
}

QCoro::Task<void> AgentEngine::pingServer()
{
    const QPointer<ModelRegistry> registry = m_state.registry;
    if (!registry)
        co_return;
    const QPointer<AgentEngine> self(this);
    const ModelProfile profile = registry->activeProfile();
    QString status;
    try {
        QString answered = co_await registry->testConnection(profile);
        status = answered;
    } catch (const AwaitingObjectGone&) {
        co_return; // the registry went away: nothing to report
    }
    if (!self)
        co_return;
    setConnectionLine(ConnectionLine::connectionLineFor(status));
}
