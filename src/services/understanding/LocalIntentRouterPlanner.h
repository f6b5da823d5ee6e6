#pragma once

#include "models/ChatAttachment.h"
#include "services/understanding/LocalIntentRouterPlan.h"

#include <QList>
#include <QString>
#include <optional>

namespace LocalIntentRouter {

// A ready tool plan for a common request, decided by fixed rules before any model is
// asked; none means "ask the model". The rules are tried in a fixed order and the first
// that answers wins; a few of them end the search without a plan so the model takes
// the request. `request` is the text as typed, `projectRoot` the chat's project folder
// (may be empty). Of the task inferred from the attachments only whether it asks for a
// code change matters, so that flag alone is passed (the task's type lives in the chat
// area, above this one). Reads the disk and the settings; writes only "Intent route: "
// lines to StudioLog. Never fails.
std::optional<Plan> plan(const QString& request, const QString& projectRoot,
                         const QList<ChatAttachment>& attachments = {}, bool inferredRequiresCodeFix = false);

// Whether a rule of the planner knows `request` by its own words: a command, however much
// it reads like a question, which the planner plans or hands to the model as work. Rules
// that know a request by what they find (a project or file on disk, the chat's project)
// are not asked, and nothing is logged.
bool recognisesByItsWords(const QString& request);

} // namespace LocalIntentRouter
