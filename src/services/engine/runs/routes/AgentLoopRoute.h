#pragma once

#include <QCoroTask>
#include <QUuid>
#include <memory>
#include <optional>

class BackgroundJobs;
class ForegroundWalk;
struct ForegroundParts;
struct ForegroundRun;
struct ModelFailure;

// The last foreground route: one more local plan for requests that are no single-coder
// build, then the model-and-tools loop, and the local-only fallback when the loop throws.
class AgentLoopRoute {
public:
    // `background` holds the job list a code edit's row leaves when the loop fails.
    AgentLoopRoute(const ForegroundParts& parts, ForegroundWalk& walk, BackgroundJobs& background)
        : m_parts(parts), m_walk(walk), m_background(background)
    {
    }

    // The silent local plan, then the agent loop and its fallback; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);
    // The fallback after an agent loop threw `failure`. With `codeEditJobID`, the
    // code-edit route's form: that job row is removed first and no thoughts are written.
    QCoro::Task<void> fallback(std::shared_ptr<ForegroundRun> run, ModelFailure failure,
                               std::optional<QUuid> codeEditJobID = std::nullopt);

private:
    const ForegroundParts& m_parts;
    ForegroundWalk& m_walk;
    BackgroundJobs& m_background;
};
