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

    // The texts the job row shows (each a QString or a std::optional<QString>; `self` is a
    // job or a const one): what the live state masks on the way in and what the sink test
    // fills with secrets, so a text field added here is masked and tested. The prompt is
    // what the job runs and stays as given.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.title);
        visit(self.currentTool);
        visit(self.log);
        visit(self.result);
    }

    // Queued or running: the job can still start, be stopped or keep the agent busy.
    bool isActive() const { return status == JobStatus::queued || status == JobStatus::running; }

    bool operator==(const AgentJob&) const = default;
};
