#pragma once

#include <QCoroTask>
#include <memory>

class ActivityRecorder;
class AgentLoop;
class BackgroundJobs;
class ChatSessionController;
class ForegroundRunner;
class ForegroundWalk;
class LiveState;
class ProgressReporter;
class QObject;
class ReasoningStream;
class RunBuildState;
class RunFlows;
struct ForegroundRun;

// The foreground route for an edit of an existing project: one fast agent loop on its
// own job row, then the check that the planned edit and build really happened and the
// job's on-complete actions.
class CodeEditRoute {
public:
    // What the edit works with: the thoughts, the bar, the chat and its streamed
    // reply, the loop's plan check, the foreground run's parsed request, the job list its
    // row joins, the build counters its check reads, and the agent loop's road.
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
    };

    CodeEditRoute(Parts parts, ForegroundWalk& walk) : m_parts(parts), m_walk(walk) {}

    // The code edit; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
    ForegroundWalk& m_walk;
};
