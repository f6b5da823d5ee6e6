#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// A plan as one line of JSON that keeps argument types apart: an integer prints as 120,
// a floating-point number always with a fraction (5.0), texts quoted, keys sorted.
// {"steps":[["tool",{"key":value}]],"summary":"..."}; tests compare whole plans with it.
QString planJson(const LocalIntentRouter::Plan& plan);
QString planJson(const std::optional<LocalIntentRouter::Plan>& plan); // "none" for no plan

// Expected JSON text in the same form, so a table can be written with any key order and
// spacing; each "$KEY" of `placeholders` is replaced first (paths under a test home).
// "null" stands for no plan and gives "none"; text that is no plan gives an error line.
QString normalisedJson(QString expected, const QList<std::pair<QString, QString>>& placeholders = {});
