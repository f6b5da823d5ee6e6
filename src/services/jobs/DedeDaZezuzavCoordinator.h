#pragma once

#include <QString>

// The worker army: several agents building one request side by side.
namespace DedeDaZezuzavCoordinator {

// True when the request asks in so many words for an army, parallel work or several
// workers, and more than one worker is allowed. Pure.
bool shouldDeployArmy(const QString& prompt, int workerCount);

} // namespace DedeDaZezuzavCoordinator
