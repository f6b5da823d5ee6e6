#pragma once

#include <QObject>
#include <functional>

class ActivityRecorder;
class AgentLoop;
class ChatRows;
class ChatSessionController;
class ConnectionCheck;
class LiveState;
class MissionCoordinator;
class MissionLaunch;
class ModelRegistry;
class ProgressPulse;
class ProgressReporter;
class QuietErrorReporter;
class ReasoningStream;
class RunStatusLine;
class WorkPresenter;

// The engine's parts the foreground walk works with (its closing step and the local
// routes it takes itself), handed to it when the runs are made. The routes the walk owns
// get from it only the parts each uses, in their own `Parts`; the run parts are not
// among these. Every part outlives the walk; `owner` (the engine) is the context
// their pool work and model calls run under and the object a coroutine checks after each
// wait, since a route never outlives it but a suspended coroutine can.
struct ForegroundParts {
    QObject& owner;
    LiveState& live;
    ChatRows& chatRows;
    RunStatusLine& runStatusLine;
    ActivityRecorder& activity;
    ProgressReporter& progress;
    ProgressPulse& progressPulse;
    ReasoningStream& reasoningStream;
    QuietErrorReporter& quietErrors;
    WorkPresenter& workPresenter;
    ConnectionCheck& connectionCheck;
    ChatSessionController& sessions;
    AgentLoop& agentLoop;
    MissionCoordinator& missions;
    MissionLaunch& missionLaunch;
    // The bound model registry, null when none is bound; read when a route needs it, since
    // it is bound after the engine is made.
    std::function<ModelRegistry*()> registry;
};
