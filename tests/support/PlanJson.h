#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"

#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <utility>

// A plan as compact JSON, so a table of cases can state it whole and a failure shows
// both sides readably: {"steps":[["tool",{args}],…],"summary":"…"}, or null for no
// plan. Argument values keep their types (an integer stays an integer).
std::string planJson(const std::optional<LocalIntentRouter::Plan>& plan);

// The same form from expected JSON text, re-serialised so key order and spacing do not
// matter; each "$KEY" of `placeholders` is replaced first (paths under a test home).
std::string normalisedJson(QString expected, const QList<std::pair<QString, QString>>& placeholders = {});
