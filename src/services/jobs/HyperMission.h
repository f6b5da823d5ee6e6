#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

// A planned multi-worker run: the large build its workers share. Only what the engine
// reads so far: its identity and one prompt per worker, in worker order (a worker job
// maps to its index here). Stop and the cancelling of background work drop it.
struct HyperMission {
    QUuid id;
    QString goal;
    QDateTime startedAt;
    QStringList workerPrompts;

    bool operator==(const HyperMission&) const = default;
};
