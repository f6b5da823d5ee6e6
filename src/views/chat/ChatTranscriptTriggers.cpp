/*
 * Reduces the live engine state to a small comparable snapshot and turns two such snapshots into
 * the scroll they call for. The caller keeps the earlier snapshot, takes a new one after a change
 * and passes both in that order; nothing is stored here between calls.
 */
#include "views/chat/ChatTranscriptTriggers.h"

#include "services/engine/live/LiveState.h"

ChatTranscriptWatch ChatTranscriptWatch::of(const LiveState& live)
{
    ChatTranscriptWatch watch;
    const QList<ChatMessage>& messages = live.messages();
    watch.messageCount = messages.size();
    if (!messages.isEmpty()) {
        watch.lastMessageText = messages.last().text;
        watch.lastMessageID = messages.last().id;
    }
    watch.chatScrollTick = live.chatScrollTick();
    watch.thinkingLineCount = live.thinkingLines().size();
    watch.compactLiveStatus = live.compactLiveStatus();
    watch.traceEventCount = live.traceEvents().size();
    watch.exploredSummaryLine = live.exploredSummaryLine();
    watch.isRunning = live.isRunning();
    return watch;
}

namespace ChatTranscriptTriggers {

ChatTranscriptScroll scrollFor(const ChatTranscriptWatch& before, const ChatTranscriptWatch& after)
{
    // Older rows put in front leave the last id as it was: going from 20 messages to 50 with the
    // same last id gives true, so the count alone starts no glide. With no message before there is
    // no last id, so the first rows to arrive do glide.
    const bool grewAboveTheLast = after.messageCount > before.messageCount && before.lastMessageID
        && before.lastMessageID == after.lastMessageID;
    const bool rowsChanged = before.messageCount != after.messageCount && !grewAboveTheLast;
    if (rowsChanged || before.thinkingLineCount != after.thinkingLineCount
        || before.isRunning != after.isRunning)
        return ChatTranscriptScroll::animated;
    if (before.lastMessageText != after.lastMessageText || before.chatScrollTick != after.chatScrollTick
        || before.compactLiveStatus != after.compactLiveStatus || before.traceEventCount != after.traceEventCount
        || before.exploredSummaryLine != after.exploredSummaryLine)
        return ChatTranscriptScroll::instant;
    return ChatTranscriptScroll::none;
}

} // namespace ChatTranscriptTriggers
