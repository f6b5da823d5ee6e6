#pragma once

#include "models/AgentJob.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// What the status column's job list shows of the engine's jobs, without pixels.
namespace ChatJobsListModel {

inline constexpr int kMaxRows = 12;
inline constexpr int kResultCharacters = 120;

// The first twelve jobs (the engine keeps the newest first).
QList<AgentJob> visibleJobs(const QList<AgentJob>& jobs);
QColor dotColor(JobStatus status);
// A running job's "step 3/12 · tool" (or "· thinking" without a tool), numbers as
// stored; the status word for any other job.
QString secondLine(const AgentJob& job);
// Running jobs' second line is green, the others' muted.
QColor secondLineColor(JobStatus status);
// The first 120 characters of a done or failed job's result; none for other jobs and
// for an empty result.
std::optional<QString> resultLine(const AgentJob& job);

} // namespace ChatJobsListModel
