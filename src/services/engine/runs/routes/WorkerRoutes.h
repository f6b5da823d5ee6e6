#pragma once

#include "services/engine/runs/routes/ForegroundRoute.h"

class ActivityRecorder;
class AgentLoop;
class BackgroundJobs;
class ChatSessionController;
class MissionCoordinator;
class MissionLaunch;
class ModelRegistry;
class ProgressReporter;

// The rows of the walk once no single-purpose route took the request: mission
// orchestration, the chat-logged local plan, the worker armies, the max-mode local plan
// and the parallel workers. Each is true when it ended the run, false when the walk goes
// on; a spawner that takes the request hands the run off.
class WorkerRoutes {
public:
    // What the worker routes work with: the thoughts, the bar, the loop, the
    // missions and their launch, the chat, the registry, and the worker limit the armies
    // are sized by.
    struct Parts {
        ActivityRecorder& activity;
        ProgressReporter& progress;
        AgentLoop& agentLoop;
        MissionCoordinator& missions;
        MissionLaunch& missionLaunch;
        ChatSessionController& sessions;
        std::function<ModelRegistry*()> registry;
        const BackgroundJobs& background;
    };

    explicit WorkerRoutes(Parts parts) : m_parts(std::move(parts)) {}

    // Mission orchestration with the run's readings (the build route or the walk has
    // set the single-coder flag, the root snapshot and the research notes).
    QCoro::Task<bool> mission(std::shared_ptr<ForegroundRun> run);
    // The chat-logged local plan, which completes the run when one applies.
    QCoro::Task<bool> chatLoggedPlan(std::shared_ptr<ForegroundRun> run);
    // The heavy-task gate's notes, then the Army of Workers or, in max mode, the hyper
    // army when the request may have one.
    QCoro::Task<bool> armies(std::shared_ptr<ForegroundRun> run);
    // The local plan of a max-mode action, shown without a result or completion line.
    QCoro::Task<bool> maxModePlan(std::shared_ptr<ForegroundRun> run);
    // The parallel workers, sized by the mode's worker limit.
    QCoro::Task<bool> parallelWorkers(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
};
