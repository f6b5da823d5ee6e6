#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// A running hyper-mode mission of the engine: the large build that its workers share.
// Only its identity is kept so far; Stop and the cancelling of background work drop it.
struct HyperMission {
    QUuid id;
    QString goal;
    QDateTime startedAt;

    bool operator==(const HyperMission&) const = default;
};
