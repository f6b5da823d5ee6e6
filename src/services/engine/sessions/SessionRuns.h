#pragma once

#include <QCoroTask>

struct AgentSessionStats;

// What the chat sessions ask of the runs when a chat is opened, switched or restored:
// Stop, the stale-work checks, a task that runs on by itself, and the counters of the
// open chat's work. The runs include the sessions, so the sessions reach them through
// this instead of their headers. Main thread only.
class SessionRuns {
public:
    virtual ~SessionRuns() = default;

    // Ends all agent work at once.
    virtual void stop() = 0;
    // Clears work left marked as running when the restored chat is a casual one.
    virtual void clearStaleAgentWorkIfCasualSession() = 0;
    // Lets go of a foreground run left marked as running by an earlier launch.
    virtual void releaseStaleAgentRunIfNeeded() = 0;
    // Keeps `task` running until it ends (a follow-up no Stop cancels).
    virtual void startFollowUp(QCoro::Task<void> task) = 0;
    // What the foreground run has done so far (files, searches, commands).
    virtual const AgentSessionStats& stats() const = 0;
};
