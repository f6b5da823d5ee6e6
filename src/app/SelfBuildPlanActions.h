#pragma once

class LocalPlanActions;

// The chat's actions on the program itself: opening and building its self-build sandbox,
// the orchestration playbook, end-to-end harnesses, the smoke run and the full release.
namespace SelfBuildPlanActions {

// Installs them; each runs on the pool with the plan's stop token as its commands' token.
void install(LocalPlanActions& actions);

} // namespace SelfBuildPlanActions
