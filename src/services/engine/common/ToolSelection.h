#pragma once

#include "services/understanding/MasterTaskIntent.h"

#include <QString>

// Which tools a task's model calls are offered. The catalogue (tool layer) holds the
// schemas and the build subset; whether a prompt is a programming task rests on the
// request's resolved intent and keyword rules of request understanding and model
// access, which the tool layer may not include and which may not include each other's
// callers, so the test lives here with the run loop that asks for the tools, and reaches
// the catalogue as the registered IntentProgrammingTaskTest.
namespace ToolSelection {

// True, in this order, when the resolved intent is a direct scaffold or a code edit,
// when the lower-cased request asks to scaffold, write code or build, or when it holds a
// programming-task keyword.
bool isProgrammingTask(const QString& prompt);
// The same test on an intent already resolved (for the run's folder, when the run asks).
bool isProgrammingTask(const MasterTaskIntent& intent);

} // namespace ToolSelection
