#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"

#include <QString>

// Which folder a successful research-first bootstrap produced, read from its plan: the
// calculator project the request names (unless it combines several feature families),
// the first build's folder, the folder the run started in, the last call's folder, in
// that order. Pure: reads no disk.
namespace ResearchBootstrapRoot {

struct Choice {
    QString root;
    // The chat's project lock follows the folder (it came from the request or the plan).
    bool syncChat = false;
    bool operator==(const Choice&) const = default;
};

Choice choose(const LocalIntentRouter::Plan& plan, const QString& prompt, const QString& startRoot);

} // namespace ResearchBootstrapRoot
