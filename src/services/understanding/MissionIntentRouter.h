#pragma once

#include "models/AgentMode.h"
#include "services/foundation/StudioPreferences.h"

#include <QString>

// The mission-level kind of a request and whether a large build first gets a
// blueprint.
namespace MissionIntentRouter {

enum class MissionKind { metaBlueprint, discover, execute, ask };

MissionKind classify(const QString& prompt);
bool isMetaBlueprint(const QString& lower);
bool isDiscover(const QString& lower);
bool isPureAsk(const QString& lower, AgentChatMode chatMode);
bool looksLikeContinueMission(const QString& prompt);
// Reads the blueprint-first preference from the defaults on every call.
bool shouldBlueprintBeforeExecute(const QString& prompt, AgentMode mode, AgentChatMode chatMode);

} // namespace MissionIntentRouter
