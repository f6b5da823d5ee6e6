#pragma once

#include "models/AgentChatMode.h"
#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "services/understanding/PromptIntentRouter.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class ActivityRecorder;
class ManifestDispatch;
class MissionCoordinator;
class MissionHost;
class MissionProgress;
class ModelRegistry;
class ProgressPulse;
class ProgressReporter;
class QObject;
class WorkPresenter;
struct MissionBlueprint;

// The door to missions from the foreground run: continuing the project's saved mission,
// the plan-only blueprint, blueprint → approval → execution, and the read-only
// discovery. Holds no state of its own; main thread only; never fails where the caller
// sees it.
class MissionFlows {
public:
    // The engine's parts the flows work with; each must outlive the flows.
    struct Siblings {
        ActivityRecorder& activity;
        ProgressReporter& progress;
        ProgressPulse& pulse;
        WorkPresenter& workPresenter;
        MissionCoordinator& missions;
        MissionProgress& missionProgress;
        ManifestDispatch& manifestDispatch;
        // The plan choice and the chat.
        MissionHost& host;
        // The owner whose end ends the flows' waits (the engine).
        QObject& context;
    };

    explicit MissionFlows(const Siblings& siblings) : m_parts(siblings) {}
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

    const Siblings m_parts;
};
