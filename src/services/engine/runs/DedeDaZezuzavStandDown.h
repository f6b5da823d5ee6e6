#pragma once

#include "services/jobs/DedeDaZezuzavCoordinator.h"

#include <QString>

struct RunParts;
class BackgroundJobs;

namespace DedeDaZezuzavCoordinator {

// The army's work ended (`reason` says how): the engine's army mission ends, finished
// jobs leave `background`'s job list, the hyper log (not the chat) says so, and once the
// engine has stayed idle for a moment the idle models are unloaded. Nothing without an
// army.
void standDown(const RunParts& parts, BackgroundJobs& background, const QString& reason);

// The user stopped all work: the engine's army mission ends and the idle models are
// unloaded.
void standDownUserStop(const RunParts& parts);

} // namespace DedeDaZezuzavCoordinator
