#pragma once

// Gives the project build-status checks, which sit below request understanding and the
// gates, the project finder, the self-work test and the smoke audit. Start-up calls it
// once; tests that judge readiness call it too.
void installProjectReadinessHooks();
