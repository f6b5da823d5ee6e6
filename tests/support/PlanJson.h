#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"

#include <QString>

// A plan as one line of JSON that keeps argument types apart: an integer prints as 120,
// a floating-point number always with a fraction (5.0), texts quoted, keys sorted.
// {"steps":[["tool",{"key":value}]],"summary":"..."}; tests compare whole plans with it.
QString planJson(const LocalIntentRouter::Plan& plan);
QString planJson(const std::optional<LocalIntentRouter::Plan>& plan); // "none" for no plan
