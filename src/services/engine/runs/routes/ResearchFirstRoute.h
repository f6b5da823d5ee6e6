#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class BackgroundJobs;
class ForegroundWalk;
struct ForegroundParts;
struct AgentRunContext;
struct ForegroundRun;

// The research-first build: a minimal Xcode project on disk before any model waits,
// then a research pass whose report the chat shows, the project's documents keep and the
// agent receives as the architecture to follow; then the army, the hyper army or the
// worker routes.
class ResearchFirstRoute {
public:
    // `background` gives the worker limit the armies are sized by.
    ResearchFirstRoute(const ForegroundParts& parts, ForegroundWalk& walk, const BackgroundJobs& background)
        : m_parts(parts), m_walk(walk), m_background(background)
    {
    }

    // Bootstrap, research, documentation, then the army, the hyper army or the worker
    // routes; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);
    // What follows the army call: `armyTaken` is that call's result, `armyRoot` its
    // folder, `workerCount` its count, `report` the research.
    QCoro::Task<void> continueAfterArmy(std::shared_ptr<ForegroundRun> run, bool armyTaken, QString armyRoot,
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
    // The army or the hyper army when their conditions hold, else the worker routes.
    QCoro::Task<void> handOff(std::shared_ptr<ForegroundRun> run, QString report, QString armyRoot);

    const ForegroundParts& m_parts;
    ForegroundWalk& m_walk;
    const BackgroundJobs& m_background;
};
