#pragma once

#include "models/AgentMode.h"
#include "models/ModelProfile.h"

#include <QString>

// How each worker job of an army is worded and sized, whichever planner wrote its slice
// prompt: the role a slice names, the prompt the job carries, the model note the runner
// writes into its record and the step cap every worker of the army shares. Pure.
namespace WorkerSlicePlan {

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

} // namespace WorkerSlicePlan
