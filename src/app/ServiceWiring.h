#pragma once

class AgentEngine;

// Lower layers reach what lies above them only through callbacks; this is where the
// application hands those callbacks over.
namespace ServiceWiring {

// At start-up, before any service runs.
void install();

// Once the application's agent engine exists: the GPU idle check leaves the models
// loaded while the engine works.
void startGPUIdleCoordinator(AgentEngine& engine);

} // namespace ServiceWiring
