#pragma once

#include "models/AgentChatMode.h"
#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "services/engine/missions/MissionFlows.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/understanding/PromptIntentRouter.h"
#include "services/understanding/RequestReading.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

class ReasoningTrace;
class ModelRegistry;

// The doors from the foreground run to multi-agent work: the mission entry and the three
// worker launches (the Army of Workers, the hyper army and the parallel workers). Each
// launch turns its worker prompts into queued background jobs the same way and records
// the mission in the engine's MissionCoordinator; a worker's model is chosen when its job
// starts. Holds no state of its own; main thread only.
class MissionLaunch {
public:
    // The engine's parts the launches work with: the mission flows' and the reasoning
    // timeline (the army's research preview); each must outlive the launches.
    MissionLaunch(const MissionFlows::Siblings& siblings, ReasoningTrace& trace)
        : m_parts(siblings), m_trace(trace), m_flows(siblings)
    {
    }
    MissionLaunch(const MissionLaunch&) = delete;
    MissionLaunch& operator=(const MissionLaunch&) = delete;

    // The mission entry; true when a mission flow took the request.
    QCoro::Task<bool> handleMissionOrchestration(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                                 ModelProfile profile, AgentChatMode chatMode,
                                                 PromptIntentRouter::Kind intent, QPointer<ModelRegistry> registry);
    // The Army of Workers: research first for an ambitious request (unless the caller
    // already has it), the specialist slots, one queued job per slot; true when it queued
    // the army's jobs.
    QCoro::Task<bool> spawnDedeDaZezuzavIfNeeded(QString prompt, QString context, QString projectRoot,
                                                 AgentMode mode, ModelProfile profile, int workerCount,
                                                 std::optional<QString> prefetchedResearchMarkdown);
    // The hyper army: a large request (long, naming a full app, or with Use All Models on)
    // planned by the hyper-node planner, one job per worker slice. True when it queued
    // the workers; false, with nothing changed, when the request gets no army or no local
    // model server answers.
    // `reading` is the request's, used when `prompt` is the request.
    QCoro::Task<bool> spawnHyperArmy(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                     ModelProfile profile, int workerCount,
                                     std::optional<RequestReading> reading = std::nullopt);
    // The parallel coding-team workers on the task orchestrator's slices; true when it
    // queued worker jobs, false with nothing changed when the request is no team's work.
    QCoro::Task<bool> spawnParallelWorkers(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                           ModelProfile profile, int workerCount,
                                           std::optional<RequestReading> reading = std::nullopt);

    // The model for worker `workerIndex` (from 0) of a mission or an army, by the role its
    // prompt names; `fallback` unless Use All Models is on and a registry is bound.
    // `masterPrompt` does not change the choice.
    QCoro::Task<ModelProfile> profileForWorkerJob(QString workerPrompt, int workerIndex, ModelProfile fallback,
                                                  QString masterPrompt);

private:
    // Turns the planned army into queued jobs in a hyper frame and starts the queue.
    QCoro::Task<bool> spawnHyperArmyWithArmyMission(QString prompt, QString context, QString projectRoot,
                                                    AgentMode mode, ModelProfile profile,
                                                    DedeDaZezuzavCoordinator::Mission armyMission);

    const MissionFlows::Siblings m_parts;
    ReasoningTrace& m_trace;
    MissionFlows m_flows;
};
