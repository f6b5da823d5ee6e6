#pragma once

class AgentEngine;
class AppHostServices;
class AppWorkspaceActions;
class MediaStore;
class ModelRegistry;
class WorkspaceStore;

namespace ServiceLifecycle {

// The application's services that the starts of the later stages bind to; a stage reads
// only what exists by then (the common and before-windows stages nothing, the engine
// stage the engine).
struct Context {
    AgentEngine* agent = nullptr;
    WorkspaceStore* workspace = nullptr;
    ModelRegistry* registry = nullptr;
    MediaStore* media = nullptr;
    // The engine's own: its workspace requests and its host services.
    AppWorkspaceActions* workspaceActions = nullptr;
    AppHostServices* hostServices = nullptr;
};

} // namespace ServiceLifecycle
