#include "views/chat/ChatTranscriptTriggers.h"

#include "services/engine/AgentEngine.h"

ChatTranscriptWatch ChatTranscriptWatch::of(const AgentEngine& engine)
{
    ChatTranscriptWatch watch;
    const QList<ChatMessage>& messages = engine.live().messages();
    watch.messageCount = messages.size();
    if (!messages.isEmpty())
        watch.lastMessageText = messages.last().text;
    watch.chatScrollTick = engine.live().chatScrollTick();
    watch.thinkingLineCount = engine.live().thinkingLines().size();
    watch.compactLiveStatus = engine.live().compactLiveStatus();
    watch.traceEventCount = engine.live().traceEvents().size();
    watch.exploredSummaryLine = engine.live().exploredSummaryLine();
    watch.isRunning = engine.live().isRunning();
    return watch;
}

namespace ChatTranscriptTriggers {

ChatTranscriptScroll scrollFor(const ChatTranscriptWatch& before, const ChatTranscriptWatch& after)
{
    if (before.messageCount != after.messageCount || before.thinkingLineCount != after.thinkingLineCount
        || before.isRunning != after.isRunning)
        return ChatTranscriptScroll::animated;
    if (before.lastMessageText != after.lastMessageText || before.chatScrollTick != after.chatScrollTick
        || before.compactLiveStatus != after.compactLiveStatus || before.traceEventCount != after.traceEventCount
        || before.exploredSummaryLine != after.exploredSummaryLine)
        return ChatTranscriptScroll::instant;
    return ChatTranscriptScroll::none;
}

} // namespace ChatTranscriptTriggers
