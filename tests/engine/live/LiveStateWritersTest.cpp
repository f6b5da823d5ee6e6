#include "services/engine/live/LiveState.h"
#include "support/LiveStateSeed.h"

#include <gtest/gtest.h>

namespace {

// Whether `call` compiles on a live state from here, where a view or an unrelated part
// would stand (access is checked where the template is defined).
#define REACHABLE(name, call) \
    template <typename T>     \
    constexpr bool name = requires(T& l) { call; };

REACHABLE(statusLine, l.setStatusLine(QString()))
REACHABLE(running, l.setIsRunning(true))
REACHABLE(connectionLine, l.setConnectionLine(QString()))
REACHABLE(messages, l.setMessages(QList<ChatMessage>()))
REACHABLE(appendRow, l.appendMessage(ChatMessage()))
REACHABLE(prependRows, l.prependMessages(QList<ChatMessage>()))
REACHABLE(appendProgressRow, l.appendProgressMessage(ChatMessage()))
REACHABLE(removeRow, l.removeMessage(QUuid()))
REACHABLE(queuedPrompt, l.setQueuedPrompt(QString()))
REACHABLE(lastUserPrompt, l.setLastUserPrompt(QString()))
REACHABLE(stagedAttachments, l.setPendingAttachments(QList<ChatAttachment>()))
REACHABLE(session, l.setCurrentSessionID(std::nullopt))
REACHABLE(chatProject, l.setActiveChatProjectPath(std::nullopt))
REACHABLE(planChoice, l.setPendingPlanChoice(std::nullopt))
REACHABLE(jobs, l.setJobs(QList<AgentJob>()))
REACHABLE(jobProgress, l.setJobProgress(JobProgressSnapshot()))
REACHABLE(workingTasks, l.setWorkingTasks(QList<DerozuActiveTask>()))
REACHABLE(workerTabTasks, l.setWorkerTabTasks(QList<DerozuActiveTask>()))
REACHABLE(thinkingLines, l.setThinkingLines(QList<AgentThinkingLine>()))
REACHABLE(traceEvents, l.setTraceEvents(QList<AgentTraceEvent>()))
REACHABLE(terminalText, l.appendTerminalText(QString()))
REACHABLE(clearTerminal, l.clearTerminalLogAndFeed())
REACHABLE(hyperLog, l.appendHyperLogLine(QString()))
REACHABLE(readers, (l.statusLine(), l.messages(), l.jobs()))

#undef REACHABLE

// Each published value changes only through its owner part: none of the live state's
// mutators is reachable from outside them, while every reader is.
TEST(LiveStateWriters, OnlyTheOwnersReachTheMutators)
{
    static_assert(!statusLine<LiveState> && !running<LiveState> && !connectionLine<LiveState>);
    static_assert(!messages<LiveState> && !appendRow<LiveState> && !prependRows<LiveState> && !appendProgressRow<LiveState>
                  && !removeRow<LiveState>);
    static_assert(!queuedPrompt<LiveState> && !lastUserPrompt<LiveState> && !stagedAttachments<LiveState>);
    static_assert(!session<LiveState> && !chatProject<LiveState> && !planChoice<LiveState>);
    static_assert(!jobs<LiveState> && !jobProgress<LiveState> && !workingTasks<LiveState>
                  && !workerTabTasks<LiveState>);
    static_assert(!thinkingLines<LiveState> && !traceEvents<LiveState> && !terminalText<LiveState>
                  && !clearTerminal<LiveState> && !hyperLog<LiveState>);
    static_assert(readers<const LiveState>);
    // The same calls compile where they are open (the tests' seed), so each check above
    // fails for want of access, not for a mistyped call.
    static_assert(statusLine<LiveStateSeed> && running<LiveStateSeed> && connectionLine<LiveStateSeed>);
    static_assert(messages<LiveStateSeed> && appendRow<LiveStateSeed> && prependRows<LiveStateSeed> && appendProgressRow<LiveStateSeed>
                  && removeRow<LiveStateSeed>);
    static_assert(queuedPrompt<LiveStateSeed> && lastUserPrompt<LiveStateSeed> && stagedAttachments<LiveStateSeed>);
    static_assert(session<LiveStateSeed> && chatProject<LiveStateSeed> && planChoice<LiveStateSeed>);
    static_assert(jobs<LiveStateSeed> && jobProgress<LiveStateSeed> && workingTasks<LiveStateSeed>
                  && workerTabTasks<LiveStateSeed>);
    static_assert(thinkingLines<LiveStateSeed> && traceEvents<LiveStateSeed> && terminalText<LiveStateSeed>
                  && clearTerminal<LiveStateSeed> && hyperLog<LiveStateSeed>);
    SUCCEED();
}

} // namespace
