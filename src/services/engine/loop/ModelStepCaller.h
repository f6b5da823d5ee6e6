#pragma once

#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "services/engine/loop/ModelStepOutcome.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;
class QObject;

// One model step of the agent: a single turn bounded by the step time-out, retried on
// the next usable model of the coding team when "Use All Models" is on.
// The task row of a run, when the caller is one (the row itself may be none).
using RunRow = std::optional<std::optional<QUuid>>;

class ModelStepCaller {
public:
    explicit ModelStepCaller(AgentLoop& loop);

    // One model step with the tools that fit `taskPrompt`: `primary` first and, with "Use
    // All Models" on, then every usable coding-team profile in the registry's order, each
    // with the full `timeout` (seconds), until one answers. Every candidate failing gives
    // the last one's error. `stop` ends the step's calls at once.
    QCoro::Task<ModelStepOutcome> callModelWithAllModelsFallback(ModelProfile primary, AgentMode mode,
                                                                              AIMessages messages, double timeout,
                                                                              QString taskPrompt,
                                                                              CancelToken stop = CancelToken(),
                                                                              RunRow runRow = std::nullopt);
    // Runs `operation` with a token that the deadline (`seconds` from now) and `stop`
    // cancel. A time-out is reported only after the aborted turn has returned, so no call
    // outlives the step.
    QCoro::Task<ModelStepOutcome> withStepTimeout(double seconds, ModelTurn operation,
                                                               CancelToken stop = CancelToken());
    // The model client's route callback: callable from any thread, it shows each route on
    // the main thread unless it speaks of keys, and does nothing once the context is gone.
    // `runRow`: the task row of the run that calls (itself none for a run without a
    // row); absent: the live task row.
    AITextCallback aiRouteLogger(RunRow runRow = std::nullopt);

private:
    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
};
