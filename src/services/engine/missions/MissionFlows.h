#pragma once

#include "models/AgentChatMode.h"
#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "services/understanding/PromptIntentRouter.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class AgentEngine;
class ModelRegistry;
struct MissionBlueprint;

// The door to missions from the foreground run: continuing the project's saved mission,
// the plan-only blueprint, blueprint → approval → execution, and the read-only
// discovery. Holds no state of its own; main thread only; never fails where the caller
// sees it.
class MissionFlows {
public:
    explicit MissionFlows(AgentEngine& engine) : m_engine(engine) {}
    MissionFlows(const MissionFlows&) = delete;
    MissionFlows& operator=(const MissionFlows&) = delete;

    // True when a mission flow took the request.
    QCoro::Task<bool> handleMissionOrchestration(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                                 ModelProfile profile, AgentChatMode chatMode,
                                                 PromptIntentRouter::Kind intent, QPointer<ModelRegistry> registry);

private:
    QCoro::Task<bool> runMetaBlueprintFlow(QString prompt, QString projectRoot, ModelProfile profile,
                                           QPointer<ModelRegistry> registry);
    QCoro::Task<bool> runBlueprintExecuteFlow(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                              ModelProfile profile, QPointer<ModelRegistry> registry, bool autoApprove);
    QCoro::Task<bool> runDiscoverFlow(QString projectRoot);
    // Discovery notes of the project folder, read on the pool.
    QCoro::Task<QString> discover(QString projectRoot);
    // The architect's blueprint (the planner's fallback when it is late or unreadable).
    QCoro::Task<MissionBlueprint> blueprint(QString prompt, QString discovery, ModelProfile profile,
                                            QPointer<ModelRegistry> registry);
    void say(const QString& text);

    AgentEngine& m_engine;
};
