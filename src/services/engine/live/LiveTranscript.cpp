/*
 * Builds plain text from the live state and puts it on the clipboard. The two builders only read
 * `LiveState` and return a string, so they can be called without copying anything. Each copy
 * function calls its builder, passes the text to the clipboard and then logs the copy through the
 * recorder. That order keeps the row about a copy out of the text being copied.
 */
#include "services/engine/live/LiveTranscript.h"

#include "platform/Clipboard.h"
#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"

namespace {

QString transcriptRoleLabel(ChatMessageRole role)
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
    // With no default case, a compiler that checks switches can point out a role added to the enum
    // without a label. Until it gets one, its rows read "[date] : text".
    return QString();
}

QString transcriptAttachmentPath(const QUrl& url)
{
    // A URL that is not a local file keeps only its path; scheme, host and query are dropped.
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

} // namespace

namespace LiveTranscript {

QString chat(const LiveState& live)
{
    QStringList blocks;
    for (const ChatMessage& message : live.messages()) {
        // A row with nothing but white space is left out whole, its attachments included.
        const QString text = Text::trimmed(message.text);
        if (text.isEmpty())
            continue;
        QString block = QLatin1Char('[') + message.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral("] ") + transcriptRoleLabel(message.role) + QStringLiteral(": ") + text;
        if (!message.attachments.isEmpty()) {
            QStringList paths;
            for (const ChatAttachment& attachment : message.attachments)
                paths.append(transcriptAttachmentPath(attachment.url));
            // The single line break keeps the attachments inside their row's block, since blocks
            // are set apart by a blank line.
            block += QStringLiteral("\n  [attachments: ") + paths.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
        blocks.append(block);
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QString liveActivity(const LiveState& live)
{
    QStringList parts;
    if (!live.liveActivityFeed().isEmpty()) {
        QStringList lines;
        lines.reserve(live.liveActivityFeed().size());
        for (const LiveActivityFeedEntry& entry : live.liveActivityFeed())
            lines.append(entry.logLine());
        parts.append(lines.join(QLatin1Char('\n')));
    }
    if (!live.terminalLog().isEmpty()) {
        // An empty part turns into a blank line when the parts are joined: "a", "", "--- terminal
        // ---" gives one empty line after "a". Without feed lines the terminal heading comes
        // first, with no gap above it.
        if (!parts.isEmpty())
            parts.append(QString());
        parts.append(QStringLiteral("--- terminal ---"));
        parts.append(live.terminalLog());
    }
    if (!live.compactLiveStatus().isEmpty()) {
        parts.append(QString());
        parts.append(QStringLiteral("Status: ") + live.compactLiveStatus());
    }
    return parts.join(QLatin1Char('\n'));
}

void copyChat(const LiveState& live, ActivityRecorder& recorder)
{
    Clipboard::copyPlainText(chat(live));
    recorder.logActivity(QStringLiteral("doc.on.doc"), QStringLiteral("Copied chat"),
                         QString::number(live.messages().size()) + QStringLiteral(" messages"));
}

void copyLiveActivity(const LiveState& live, ActivityRecorder& recorder)
{
    // The count is taken first: logging the copy adds a feed row of its own.
    const qsizetype lines = live.liveActivityFeed().size();
    Clipboard::copyPlainText(liveActivity(live));
    recorder.logActivity(QStringLiteral("doc.on.doc"), QStringLiteral("Copied activity"),
                         QString::number(lines) + QStringLiteral(" lines"));
}

} // namespace LiveTranscript
