#pragma once

#include "models/AgentMode.h"
#include "models/ModelProfile.h"

#include <QString>
#include <QStringList>
#include <optional>

// How one large request is split over background workers, and how each worker's job is
// worded. The split is the engine's own simple one (a fixed ring of specialist slices);
// the planners of the orchestration work replace `workerPrompts` with model-made slices,
// while the role, job-prompt and step-cap rules stay. Pure.
namespace WorkerSlicePlan {

// One prompt per worker, `workerCount` of them (none below 1): a "YOUR ROLE: " line, the
// slice the worker owns, the shared request and, when given, the research every worker
// builds on.
QStringList workerPrompts(const QString& basePrompt, int workerCount,
                          const std::optional<QString>& researchContext = std::nullopt);

// The text after the first "YOUR ROLE: " up to the line break, spaces and tabs trimmed;
// "Worker" for a prompt without that line.
QString role(const QString& workerPrompt);

// The prompt a worker job carries: with Use All Models on, the slice's model assignment
// note first, since the model is chosen when the job starts.
QString jobPrompt(const QString& role, const QString& workerPrompt, bool useAllModels);

// What a worker's job record shows once its model is chosen: "ASSIGNED MODEL: " with the
// profile's name and model id, the slice it serves (its role), then the slice prompt.
QString assignedModelHeader(const ModelProfile& profile, const QString& workerPrompt);

// The step cap of each worker of a split into `workerCount` workers: the more workers,
// the smaller each one's share.
int stepCap(qsizetype workerCount, AgentMode mode, bool superMax);

// One line per worker ("W1 · Scaffold"), for the plan's announcement.
QString summary(const QStringList& workerPrompts);

} // namespace WorkerSlicePlan
