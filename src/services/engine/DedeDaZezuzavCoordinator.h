#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

class AgentEngine;

// The coordinator of the worker army: the mission the army works on and its orderly
// stand-down.
namespace DedeDaZezuzavCoordinator {

// The army's running mission.
struct Mission {
    QUuid id;
    QString goal;
    QDateTime startedAt;

    bool operator==(const Mission&) const = default;
};

// The user stopped all work: the engine's army mission ends and the idle models are
// unloaded.
void standDownUserStop(AgentEngine& engine);

} // namespace DedeDaZezuzavCoordinator
