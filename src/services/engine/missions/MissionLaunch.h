#pragma once

#include "models/AgentChatMode.h"
#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "services/understanding/PromptIntentRouter.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

class AgentEngine;
class ModelRegistry;

// The doors from the foreground run to multi-agent work: the mission entry and the three
// worker launches (the Army of Workers, the hyper army and the parallel workers). Each
// launch turns its worker prompts into queued background jobs the same way and records
// the mission in the engine's MissionCoordinator. Holds no state of its own; main thread
// only.
class MissionLaunch {
public:
    explicit MissionLaunch(AgentEngine& engine) : m_engine(engine) {}
    MissionLaunch(const MissionLaunch&) = delete;
    MissionLaunch& operator=(const MissionLaunch&) = delete;

    // The mission entry; true when a mission flow took the request.
    QCoro::Task<bool> handleMissionOrchestration(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                                 ModelProfile profile, AgentChatMode chatMode,
                                                 PromptIntentRouter::Kind intent, QPointer<ModelRegistry> registry);
    // The Army of Workers; true when it queued the army's jobs.
    QCoro::Task<bool> spawnDedeDaZezuzavIfNeeded(QString prompt, QString context, QString projectRoot,
                                                 AgentMode mode, ModelProfile profile, int workerCount,
                                                 std::optional<QString> prefetchedResearchMarkdown);
    // The hyper army; true when it queued one job per worker slice.
    QCoro::Task<bool> spawnHyperArmy(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                     ModelProfile profile, int workerCount);
    // The parallel coding-team workers; true when it queued worker jobs.
    QCoro::Task<bool> spawnParallelWorkers(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                           ModelProfile profile, int workerCount);

private:
    AgentEngine& m_engine;
};
