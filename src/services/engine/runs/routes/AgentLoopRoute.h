#pragma once

#include "services/engine/runs/routes/ForegroundRoute.h"

#include <QString>
#include <QUuid>
#include <optional>

class ActivityRecorder;
class AgentLoop;
class BackgroundJobs;
class ChatSessionController;
class LiveState;
class QuietErrorReporter;
struct ModelFailure;

// The last foreground route: one more local plan for requests that are no single-coder
// build, then the model-and-tools loop, and the local-only fallback when the loop throws.
class AgentLoopRoute {
public:
    // What the loop route works with: the thoughts, the loop and its quiet
    // fallback, the chat, the job list a code edit's row leaves when the loop fails, and
    // what follows the loop's answer (the answer row, the gate of build-like runs).
    struct Parts {
        ActivityRecorder& activity;
        AgentLoop& agentLoop;
        LiveState& live;
        QuietErrorReporter& quietErrors;
        ChatSessionController& sessions;
        BackgroundJobs& background;
        std::function<QCoro::Task<void>(std::shared_ptr<ForegroundRun>, QString)> answered;
    };

    explicit AgentLoopRoute(Parts parts) : m_parts(std::move(parts)) {}

    // The silent local plan, then the agent loop and its fallback; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);
    // The fallback after an agent loop threw `failure`. With `codeEditJobID`, the
    // code-edit route's form: that job row is removed first and no thoughts are written.
    QCoro::Task<void> fallback(std::shared_ptr<ForegroundRun> run, ModelFailure failure,
                               std::optional<QUuid> codeEditJobID = std::nullopt);

private:
    const Parts m_parts;
};
