#pragma once

// At start, removes what saves interrupted by a crash or a kill left in DUZIVE's own
// folders (the application-support, settings and logs folders, and the vault folder of
// every known project): see AtomicFileLeftovers. Collects the folders on the main
// thread and sweeps them on the pool; returns at once.
namespace CrashLeftoverSweep {

void start();

} // namespace CrashLeftoverSweep
