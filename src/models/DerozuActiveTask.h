#pragma once

#include <QString>
#include <QUuid>

// One row of the working-tasks strip and of the chat panel's workers tab: a running or
// queued agent task as the views show it.
struct DerozuActiveTask {
    QUuid id;
    QString title;
    QString subStatus;
    QString modelName;
    bool isRunning = false; // false: queued
    bool isForeground = false;

    bool operator==(const DerozuActiveTask&) const = default;
};
