#pragma once

#include "models/DerozuTaskRunStatus.h"

#include <QString>
#include <QUuid>

// One piece of agent work as the views show it: a row of the working-tasks strip, of the
// live activity panel and of the live run block. Views key their rows by `id`.
struct DerozuActiveTask {
    QUuid id;
    QString title;
    QString modelName; // empty: no model badge
    QString subStatus;
    DerozuTaskRunStatus status = DerozuTaskRunStatus::running;
    // The engine's foreground run among its concurrent tasks; the row does not show it.
    bool isForeground = false;

    // Field by field, in declaration order.
    bool operator==(const DerozuActiveTask&) const = default;
};
