#pragma once

#include "models/ModelProfile.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>

class ModelRegistry;

// The policy of the "use all models" way of working, in which the agent spreads work
// over every profile that can answer now instead of one.
namespace AllModelsOrchestrator {

// The prompt (any case) is about programming: a keyword anywhere, inside longer words too.
bool isProgrammingTask(const QString& prompt);

// The profiles of `from` that are online now, in their order, each resolved to the
// endpoint that has its model; with `programmingOnly`, coding-team presets only. Runs on
// the main thread; stops early when the registry goes away.
QCoro::Task<QList<ModelProfile>> usableProfiles(QList<ModelProfile> from, ModelRegistry* registry,
                                                bool programmingOnly);
QCoro::Task<bool> isUsable(ModelProfile profile, ModelRegistry* registry);

// The presets that fit a build phase of a worker slice, best first. Phase names are
// matched exactly, case included; an unknown phase gets the general row.
QList<QUuid> preferredPresetIDs(const QString& phase);

} // namespace AllModelsOrchestrator
