#pragma once

#include "views/workspace/AgentViewParts.h"

class AgentEngine;

// The one place the workspace's views are given their parts of the engine: each part
// narrowed to what views ask of it (the runs' and the sessions' commands, the published
// values to read), so that no view holds the engine.
namespace EngineViewParts {

// The parts of `engine` for the views; they refer into it and must not outlive it.
AgentViewParts of(AgentEngine& engine);

} // namespace EngineViewParts
