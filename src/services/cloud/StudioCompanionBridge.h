#pragma once

// The local companion bridge that serves live frames to the phone. It is not started in
// this build; the shutdown still calls stop(), which ends a running bridge.
namespace StudioCompanionBridge {

// True while a bridge process runs.
bool isRunning();
// Ends the bridge and removes it from the process registry; nothing when none runs.
void stop();

} // namespace StudioCompanionBridge
