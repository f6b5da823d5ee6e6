#pragma once

class AgentEngine;
class ModelRegistry;
class WorkspaceStore;

// What the main workspace sets up when it is shown: the hooks between the stores and the
// services, the chat brought back for the open folder, the project lists, the engine's
// notices and the monitors. Every showing runs it again; each step keeps or replaces
// what an earlier run set. Main thread.
namespace StartupWiring {

void wireMainWorkspace(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry);

} // namespace StartupWiring
