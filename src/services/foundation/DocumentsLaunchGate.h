#pragma once

// The one-time launch check of the canonical-scaffold command-line mode.
namespace DocumentsLaunchGate {

// True when the install layout is usable; the first call with a usable layout also
// runs the install bootstrap.
bool primeIfNeeded();

// Tests only: forget that the gate was primed.
void resetForTesting();

} // namespace DocumentsLaunchGate
