#pragma once

#include "models/AgentJob.h"
#include "models/AgentMode.h"

#include <QString>
#include <QUuid>
#include <optional>

class AgentEngine;

// How multi-agent work puts one worker's job into the engine's queue.
namespace WorkerJobQueue {

// A queued background job, new id, made now and acting for the foreground run's origin
// (the workers act for whoever asked for the work), put at the front of the job list.
// Nothing is started here.
AgentJob prepend(AgentEngine& engine, const QString& title, const QString& prompt, AgentMode mode,
                 const QUuid& profileID, int maxSteps);

// Starts the queued workers: the foreground run hands its slot to them, the engine shows
// itself running and the queue is drained for `context` (and `drainRoot`, when given).
void startWorkers(AgentEngine& engine, const QString& context, const std::optional<QString>& drainRoot);

} // namespace WorkerJobQueue
