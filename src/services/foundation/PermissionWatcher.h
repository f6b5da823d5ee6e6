#pragma once

// A once-a-minute check of the install layout on the main thread. When the layout
// becomes usable again after a check found it unusable, it posts
// "duzive.permissionRestored" so that the project lists reload.
namespace PermissionWatcher {

inline constexpr const char* kPermissionRestored = "duzive.permissionRestored";
inline constexpr const char* kDeploymentReady = "duzive.deploymentReady";

// Starts the minute timer, once per process.
void start();
// One check (what each firing runs); main thread.
void tick();

// Tests only: stop the timer and forget all state.
void resetForTesting();

} // namespace PermissionWatcher
