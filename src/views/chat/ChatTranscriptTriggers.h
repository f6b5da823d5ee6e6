#pragma once

#include <QString>
#include <QtGlobal>
#include <QUuid>
#include <optional>

class LiveState;

// How the transcript moves to its bottom anchor after a change it watches.
enum class ChatTranscriptScroll { none, instant, animated };

// The few values whose change brings the transcript back to its end. Counts stand for
// the lists and only the last message's text is kept, so an edit inside an earlier
// message moves nothing.
struct ChatTranscriptWatch {
    qsizetype messageCount = 0;
    std::optional<QString> lastMessageText; // absent when there is no message at all
    std::optional<QUuid> lastMessageID;
    qint64 chatScrollTick = 0;
    qsizetype thinkingLineCount = 0;
    QString compactLiveStatus;
    qsizetype traceEventCount = 0;
    QString exploredSummaryLine;
    bool isRunning = false;

    bool operator==(const ChatTranscriptWatch&) const = default;

    static ChatTranscriptWatch of(const LiveState& live);
};

namespace ChatTranscriptTriggers {

// The scroll due between two snapshots. New rows, new thinking lines and a run that
// starts or ends glide; every other watched change jumps. When both kinds changed at
// once the glide wins: it ends at the same place. Rows that only arrive above the last
// one (the older part of a reopened chat) move nothing.
ChatTranscriptScroll scrollFor(const ChatTranscriptWatch& before, const ChatTranscriptWatch& after);

} // namespace ChatTranscriptTriggers
