#pragma once

#include "services/engine/runs/routes/ForegroundRoute.h"

class ActivityRecorder;
class AgentLoop;
class AgentLoopRoute;
class BackgroundJobs;
class ChatSessionController;
class ForegroundRunner;
class LiveState;
class ProgressReporter;
class QObject;
class ReasoningStream;
class RunBuildState;
class RunFlows;

// The foreground route for an edit of an existing project: one fast agent loop on its
// own job row, then the check that the planned edit and build really happened and the
// job's on-complete actions.
class CodeEditRoute {
public:
    // What the edit works with: the thoughts, the bar, the chat and its streamed
    // reply, the loop's plan check, the foreground run's parsed request, the job list its
    // row joins, the build counters its check reads, the agent loop's road, and the loop
    // route whose fallback answers a failed edit.
    struct Parts {
        QObject& owner;
        LiveState& live;
        ActivityRecorder& activity;
        ProgressReporter& progress;
        ReasoningStream& reasoningStream;
        ChatSessionController& sessions;
        AgentLoop& agentLoop;
        const ForegroundRunner& foreground;
        BackgroundJobs& background;
        const RunBuildState& build;
        RunFlows& flows;
        AgentLoopRoute& loopRoute;
    };

    explicit CodeEditRoute(Parts parts) : m_parts(parts) {}

    // The code edit; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
};
