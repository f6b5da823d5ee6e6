#pragma once

#include "models/AgentMode.h"
#include "models/JobStatus.h"
#include "models/RequestOrigin.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// One unit of agent work: a background job, a worker of an army or a mission job.
// Jobs live only in memory.
struct AgentJob {
    QUuid id;
    QString title;
    QString prompt;
    AgentMode mode = AgentMode::fast;
    QUuid profileID; // the ModelProfile that serves the job
    JobStatus status = JobStatus::queued;
    int step = 0;
    int maxSteps = 0;
    QString currentTool; // empty when none
    QString log;
    std::optional<QString> result; // absent until the job ends
    bool isBackground = false;
    // Whom the job works for: the request that queued it, or the run that started it.
    RequestOrigin origin = RequestOrigin::typed;
    QDateTime createdAt;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> finishedAt;

    // Queued or running: the job can still start, be stopped or keep the agent busy.
    bool isActive() const { return status == JobStatus::queued || status == JobStatus::running; }

    bool operator==(const AgentJob&) const = default;
};
