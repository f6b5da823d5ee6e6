/*
 * Sizes a planned worker army, using the registered rules when there are any and keeping the
 * result within the same bounds either way.
 */
#include "services/jobs/WorkerRequestRules.h"

#include "platform/ServiceRegistry.h"
#include "services/jobs/TaskOrchestrator.h"

#include <algorithm>

namespace {

constexpr int kMinPlannedWorkers = 2;

int workersWithin(int count)
{
    return std::clamp(count, kMinPlannedWorkers, TaskOrchestrator::kMaxParallelWorkers);
}

} // namespace

std::shared_ptr<WorkerRequestRules> WorkerRequestRules::registered()
{
    return ServiceRegistry::get<WorkerRequestRules>();
}

int WorkerRequestRules::plannedWorkerCount(int workerLimit, const QString& prompt)
{
    const std::shared_ptr<WorkerRequestRules> rules = registered();
    // With no prompt to judge or no rules registered, the limit is only clamped: 1 gives 2.
    if (prompt.isEmpty() || !rules)
        return workersWithin(workerLimit);
    // The rules keep their count within the bounds; the planners rely on it.
    return workersWithin(rules->hyperWorkerCount(workerLimit, prompt));
}
