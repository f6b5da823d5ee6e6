#pragma once

class AgentEngine;
class AppHostServices;
class ModelRegistry;

// What runs each time the main window's root is shown, whichever view the root holds
// (the sign-in gate, the workspace or the install-required view): the long-lived
// services are joined to the application's stores. It waits for nothing; the
// connection test and the availability refresh run on after it returned. Its steps are
// the root stage of the service table (ServiceLifecycle). Main thread.
namespace LaunchTask {

// `host` is the engine's own host services; its cloud push is bound here.
void run(AgentEngine& agent, ModelRegistry& registry, AppHostServices& host);
// The root's first-frame stage: pairing, the companion bridge, the live screen and the
// models' availability, which the first frame does not show.
void runAfterFirstFrame(AgentEngine& agent, ModelRegistry& registry, AppHostServices& host);

} // namespace LaunchTask
