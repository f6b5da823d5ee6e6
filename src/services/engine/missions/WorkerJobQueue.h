#pragma once

#include "models/AgentJob.h"
#include "models/AgentMode.h"

#include <QString>
#include <QUuid>

class AgentEngine;

// How multi-agent work puts one worker's job into the engine's queue.
namespace WorkerJobQueue {

// A queued background job, new id, made now and acting for the foreground run's origin
// (the workers act for whoever asked for the work), put at the front of the job list.
// Nothing is started here.
AgentJob prepend(AgentEngine& engine, const QString& title, const QString& prompt, AgentMode mode,
                 const QUuid& profileID, int maxSteps);

} // namespace WorkerJobQueue
