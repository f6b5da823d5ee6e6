#pragma once

#include "services/projects/ProjectReadiness.h"

// The project finder, the readiness and self-work tests and the smoke audit for the
// project build-status checks, which sit below request understanding and the gates.
ProjectBuildStatus::ReadinessHooks projectReadinessHooks();
