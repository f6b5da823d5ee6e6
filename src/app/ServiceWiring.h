#pragma once

class AgentEngine;
class DuziveProcessManager;
class DuziveQuitCoordinator;

// Start-up wiring of the services: each area declares its tools, and the application
// registers in the ServiceRegistry the implementations of the interfaces through which
// lower areas reach the ones above them.
namespace ServiceWiring {

// At start-up, before any service runs.
void install();

// Once the application's agent engine exists: the vault's answers of its local plans.
void installEngineHooks(AgentEngine& engine);

// The quit after a clean update install: no dialog, the orderly shutdown with the
// reason "Auto-update", then the application ends.
void quitAfterUpdate(DuziveQuitCoordinator& quit, DuziveProcessManager& processes);

} // namespace ServiceWiring
