#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"

#include <QString>
#include <QStringList>
#include <optional>

// Ready plans for create requests that a built-in template, or a bare Xcode folder for
// the model to fill, answers without asking a model.
namespace LocalIntentRouter {

// Scaffold, build, document and open the template the request names. A template
// folder that already passes the smoke audit is only rebuilt; one that fails it is
// backed up first and scaffolded again. None when the request names no template.
// `prompt` is the trimmed request, `lower` its lower case, `corrected` the router's
// typo-corrected form. Writes one "Intent route: " log line when it plans.
std::optional<Plan> directScaffoldPlan(const QString& prompt, const QString& lower, const QString& corrected);

// Two or three fixed lines on how the template the text names is built; a generic pair
// when it names none. Never empty.
QStringList scaffoldArchitectureNotes(const QString& text);

// For an ambitious build the model researches first: only the empty Xcode folder
// structure, beside the chat's project when there is one. None when the request is no
// such build, the chat's project is itself an open template project, or the folder
// already holds an Xcode project.
std::optional<Plan> researchFirstBootstrapPlan(const QString& prompt, const std::optional<QString>& projectRoot);

} // namespace LocalIntentRouter
