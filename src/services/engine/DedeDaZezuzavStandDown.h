#pragma once

#include "services/jobs/DedeDaZezuzavCoordinator.h"

class AgentEngine;

namespace DedeDaZezuzavCoordinator {

// The user stopped all work: the engine's army mission ends and the idle models are
// unloaded.
void standDownUserStop(AgentEngine& engine);

} // namespace DedeDaZezuzavCoordinator
