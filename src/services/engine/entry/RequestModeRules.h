#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "services/understanding/MasterTaskIntent.h"
#include "services/understanding/PromptIntentRouter.h"
#include "services/understanding/RequestReading.h"

#include <QList>
#include <QString>
#include <optional>

class ModelRegistry;

// How hard a request runs and on which model: the three rules the request entry applies
// before a run starts, and the attachment searches they read. Plain functions over their
// arguments (no engine), so each rule can be checked on its own.
namespace RequestModeRules {

// The first attached folder, if any.
std::optional<ChatAttachment> firstDirectoryAttachment(const QList<ChatAttachment>& attachments);
// Some attachment is an image file (by its extension, folders never count).
bool hasImageAttachment(const QList<ChatAttachment>& attachments);

// A request for a new app that no repair explains, which a model may build directly:
// the remote provider is on, or the local model is allowed to build new apps.
bool isAINewAppBuild(const RequestReading& reading);

// Rule 1: the mode the caller asked for; else, with the automatic route on, the mode the
// prompt calls for starting from the registry's; else the registry's.
AgentMode requestedMode(const std::optional<AgentMode>& requested, AgentMode registryMode, bool autoModelRoute,
                        const QString& prompt);

struct RunModeInputs {
    QString prompt;
    std::optional<QString> projectRoot;
    bool imageAttached = false;
    MasterTaskIntent::KindTag intentKind = MasterTaskIntent::KindTag::question;
    PromptIntentRouter::Kind promptKind = PromptIntentRouter::Kind::question;
    AgentMode resolvedMode = AgentMode::fast;
    bool skipArmy = false;
    bool hyperArmyEnabled = false;
};

// Rule 2: readiness questions, code edits and simple Mac builds stay fast whatever was
// asked; an attached image or a research-first build needs max; with the hyper army on,
// an action request that nothing holds back runs in max; else the resolved mode.
AgentMode effectiveMode(const RunModeInputs& in);

// Rule 3: the caller's profile, else the registry's choice for the prompt; a simple Mac
// build takes the registry's copy of the fast preset instead, when it holds one.
ModelProfile profile(const std::optional<ModelProfile>& requested, const ModelRegistry& registry,
                     const QString& prompt, AgentMode mode, bool autoModelRoute,
                     const std::optional<QString>& projectRoot);

} // namespace RequestModeRules
