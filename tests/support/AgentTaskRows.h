#pragma once

#include "models/DerozuTaskRunStatus.h"

#include <QList>
#include <QUuid>

class AgentEngine;

// Puts one task per status into the engine's task registry ("Task 1", "Task 2", ...)
// and has the engine publish its working tasks from it, as it does when the registry
// changes. Returns the new tasks' ids in order.
QList<QUuid> registerAgentTasks(AgentEngine& engine, const QList<DerozuTaskRunStatus>& states);
