#pragma once

#include <QCoroTask>
#include <QUuid>
#include <memory>
#include <optional>

class ActivityRecorder;
class AgentLoop;
class BackgroundJobs;
class ChatSessionController;
class ForegroundWalk;
class LiveState;
class QuietErrorReporter;
struct ForegroundRun;
struct ModelFailure;

// The last foreground route: one more local plan for requests that are no single-coder
// build, then the model-and-tools loop, and the local-only fallback when the loop throws.
class AgentLoopRoute {
public:
    // What the loop route works with: the thoughts, the loop and its quiet
    // fallback, the chat, and the job list a code edit's row leaves when the loop fails.
    struct Parts {
        ActivityRecorder& activity;
        AgentLoop& agentLoop;
        LiveState& live;
        QuietErrorReporter& quietErrors;
        ChatSessionController& sessions;
        BackgroundJobs& background;
    };

    AgentLoopRoute(Parts parts, ForegroundWalk& walk) : m_parts(parts), m_walk(walk) {}

    // The silent local plan, then the agent loop and its fallback; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);
    // The fallback after an agent loop threw `failure`. With `codeEditJobID`, the
    // code-edit route's form: that job row is removed first and no thoughts are written.
    QCoro::Task<void> fallback(std::shared_ptr<ForegroundRun> run, ModelFailure failure,
                               std::optional<QUuid> codeEditJobID = std::nullopt);

private:
    const Parts m_parts;
    ForegroundWalk& m_walk;
};
