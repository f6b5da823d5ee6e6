#pragma once

#include <QString>

class ActivityRecorder;
class ChatSessionController;
class LiveState;
class ReasoningTrace;
class RunFlows;
class RunWatchdogs;
class RunStatusLine;

// Small talk answered on the spot without a model. Main thread only.
class InstantReply {
public:
    InstantReply(LiveState& live, ActivityRecorder& activity, ReasoningTrace& trace, RunStatusLine& statusLine,
                 ChatSessionController& sessions, RunFlows& runs, RunWatchdogs& watchdogs);
    InstantReply(const InstantReply&) = delete;
    InstantReply& operator=(const InstantReply&) = delete;

    // Stops all work first, then adds the user's row and the canned answer and saves the
    // chat (which schedules the cloud push).
    void handleInstantChatReply(const QString& prompt);

private:
    LiveState& m_live;
    ActivityRecorder& m_activity;
    ReasoningTrace& m_trace;
    RunStatusLine& m_statusLine;
    ChatSessionController& m_sessions;
    RunFlows& m_runs;
    RunWatchdogs& m_watchdogs;
};
