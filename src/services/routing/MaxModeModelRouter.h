#pragma once

#include "models/ModelProfile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// Chooses the model profile for a request in max mode among the built-in presets the
// user kept. Pure; callable from any thread.
namespace MaxModeModelRouter {

// Words that mark a heavy build, matched as substrings of the lower-cased prompt. The
// model registry's per-task choice uses the same words.
const QStringList& heavyBuildKeywords();
bool mentionsHeavyBuild(const QString& lower);

// The first profile whose id is `id`.
std::optional<ModelProfile> pick(const QList<ModelProfile>& profiles, const QUuid& id);

// Direct scaffolds and heavy builds go to the fast coder, short reasoning or planning
// prompts to the reasoning preset, other short prompts to the fast coder and long ones
// to the fast coder or else the large one; a missing preset gives `fallback`.
ModelProfile llmProfile(const QString& prompt, const QList<ModelProfile>& profiles, const ModelProfile& fallback);

} // namespace MaxModeModelRouter
