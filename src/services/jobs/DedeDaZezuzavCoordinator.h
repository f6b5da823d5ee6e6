#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// The worker army: several agents building one request side by side. The engine's
// stand-down of the army lives with the engine (DedeDaZezuzavStandDown.h).
namespace DedeDaZezuzavCoordinator {

// The army's running mission.
struct Mission {
    QUuid id;
    QString goal;
    QDateTime startedAt;

    bool operator==(const Mission&) const = default;
};

// True when the request asks in so many words for an army, parallel work or several
// workers, and more than one worker is allowed. Pure.
bool shouldDeployArmy(const QString& prompt, int workerCount);

} // namespace DedeDaZezuzavCoordinator
