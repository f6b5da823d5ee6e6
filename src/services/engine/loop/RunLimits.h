#pragma once

enum class AgentMode;

// The limits a run works within: how long it may stay busy before a watchdog frees it,
// how many steps a background job takes, how many jobs may wait, and how the progress
// bar moves while the calls of one reply run.
namespace RunLimits {

// How long a foreground run may stay busy before a new request frees it: the step
// time-out plus 10 s, at least 45 s. The stuck-run clearing uses the same limit.
double staleRunLimitSeconds(double stepTimeout);
// The foreground run's hard limit: 10 minutes with the remote provider, a day else.
double foregroundTimeoutSeconds(bool remoteActive);
// A running background worker's limit: its steps times the step time-out, kept
// between 60 and 420 s.
double backgroundWorkerLimitSeconds(int maxSteps, double stepTimeout);
// A run that sits at planning this long (seconds) for a request that a built-in
// template serves is stopped.
inline constexpr double kPlanningStallSeconds = 180;
// Queued background jobs beyond the cap are cancelled.
inline constexpr int kQueuedJobCap = 32;
// The step cap of a run of `mode` (a background job, or a run whose job sets none):
// 12 fast, else 64, or 128 with super max on.
int backgroundJobStepCap(AgentMode mode);
// The bar while the `count` calls of one reply run: call `index` (from 0) of step
// `step` (from 1) of `maxSteps` shows the end of its share, never more than 0.99.
double toolProgressFraction(int step, int maxSteps, int index, int count);

} // namespace RunLimits
