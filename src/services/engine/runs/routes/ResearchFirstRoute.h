#pragma once

#include "services/engine/runs/routes/ForegroundRoute.h"

#include <QString>
#include <optional>

class ActivityRecorder;
class AgentLoop;
class BackgroundJobs;
class ChatSessionController;
class MissionLaunch;
class ProgressReporter;
class QObject;
struct AgentRunContext;

// The research-first build: a minimal Xcode project on disk before any model waits,
// then a research pass whose report the chat shows, the project's documents keep and the
// agent receives as the architecture to follow; then the army, the hyper army, or the
// worker rows of the walk with the research handed on.
class ResearchFirstRoute {
public:
    // What the research-first build works with: the thoughts, the bar, the loop,
    // the mission launch, the chat, the engine its pool work runs under, and the worker
    // limit the armies are sized by.
    struct Parts {
        QObject& owner;
        ActivityRecorder& activity;
        ProgressReporter& progress;
        AgentLoop& agentLoop;
        MissionLaunch& missionLaunch;
        ChatSessionController& sessions;
        const BackgroundJobs& background;
    };

    explicit ResearchFirstRoute(Parts parts) : m_parts(parts) {}

    // Bootstrap, research, documentation, then the army or the hyper army; true when the
    // run ended (handed off or stopped), false when the research is handed on to the
    // worker rows.
    QCoro::Task<bool> run(std::shared_ptr<ForegroundRun> run);
    // What follows the army call: `armyTaken` is that call's result, `armyRoot` its
    // folder, `workerCount` its count, `report` the research. Answers as `run` does.
    QCoro::Task<bool> continueAfterArmy(std::shared_ptr<ForegroundRun> run, bool armyTaken, QString armyRoot,
                                        int workerCount, QString report);

private:
    // The minimal Xcode project on disk before any model waits; the folder the research
    // is documented in (the run's folder when no bootstrap succeeded), none when the run
    // was stopped. `tools` is the run context every bootstrap and documentation call
    // shares.
    QCoro::Task<std::optional<QString>> bootstrap(std::shared_ptr<ForegroundRun> run,
                                                  std::shared_ptr<AgentRunContext> tools);
    // The research pass and its report in the chat and the thoughts; none when the run
    // was stopped.
    QCoro::Task<std::optional<QString>> research(std::shared_ptr<ForegroundRun> run);
    // Keeps the report in the project's documents in `docsFolder`; false when the run was
    // stopped.
    QCoro::Task<bool> document(std::shared_ptr<ForegroundRun> run, QString report, QString docsFolder,
                               std::shared_ptr<AgentRunContext> tools);
    // The army or the hyper army when their conditions hold, else the research handed on
    // to the worker rows. Answers as `run` does.
    QCoro::Task<bool> handOff(std::shared_ptr<ForegroundRun> run, QString report, QString armyRoot);

    const Parts m_parts;
};
