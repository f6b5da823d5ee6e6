#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"

#include <QString>
#include <optional>

// A plan as one compact JSON text with sorted keys, so that tests compare the whole of
// it (tool names, argument values with their JSON types, summary) in one assertion:
// {"steps":[{"args":{...},"name":"..."}],"summary":"..."}, or "null" for no plan.
QString planJson(const std::optional<LocalIntentRouter::Plan>& plan);

// The same compact form of a JSON text written by hand ("null" stays "null"); a text
// that does not parse comes back unchanged, so the comparison shows it.
QString normalizedPlanJson(const QString& json);
