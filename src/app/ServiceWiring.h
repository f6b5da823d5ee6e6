#pragma once

class AgentEngine;
class DuziveProcessManager;
class DuziveQuitCoordinator;
class WorkspaceStore;

// Start-up wiring of the services: lower layers reach what lies above them only through
// callbacks, and each area declares its tools; this is where the application hands those
// over.
namespace ServiceWiring {

// At start-up, before any service runs.
void install();

// Once the main workspace exists: the hooks through which services ask it for a panel
// (the agent's browser navigation brings the browser panel forward).
void installWorkspaceHooks(WorkspaceStore& workspace);

// Once the application's agent engine exists: the vault's answers of its local plans.
void installEngineHooks(AgentEngine& engine);

// The quit after a clean update install: no dialog, the orderly shutdown with the
// reason "Auto-update", then the application ends.
void quitAfterUpdate(DuziveQuitCoordinator& quit, DuziveProcessManager& processes);

} // namespace ServiceWiring
