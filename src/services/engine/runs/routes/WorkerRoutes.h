#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

class ActivityRecorder;
class AgentLoop;
class BackgroundJobs;
class ChatSessionController;
class ForegroundWalk;
class MissionCoordinator;
class MissionLaunch;
class ModelRegistry;
class ProgressReporter;
struct ForegroundRun;

// What the foreground run does once no single-purpose route took the request: mission
// orchestration, then local plans, the worker armies, chat replies, plan options,
// parallel workers and last the agent loop.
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

    WorkerRoutes(Parts parts, ForegroundWalk& walk) : m_parts(parts), m_walk(walk) {}

    // Mission orchestration with the run's readings (the caller has set the single-coder
    // flag, the root snapshot and the research notes), then the chat-logged local plan,
    // the worker gate, the armies, the chat replies, the plan options, the max-mode local
    // plan, the parallel workers and the agent loop; always ends the run.
    QCoro::Task<void> missionAndAfter(std::shared_ptr<ForegroundRun> run);

private:
    // The heavy-task gate's notes, then the Army of Workers or, in max mode, the hyper
    // army when the request may have one; true when the run ended (handed off or
    // stopped).
    QCoro::Task<bool> armies(std::shared_ptr<ForegroundRun> run);

    const Parts m_parts;
    ForegroundWalk& m_walk;
};
