#include "services/engine/entry/RequestModeRules.h"

#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/chat/ChatAttachmentContext.h"
#include "services/routing/AutoModeRouter.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/LocalIntentRouter.h"

namespace RequestModeRules {

std::optional<ChatAttachment> firstDirectoryAttachment(const QList<ChatAttachment>& attachments)
{
    for (const ChatAttachment& attachment : attachments) {
        if (attachment.isDirectory)
            return attachment;
    }
    return std::nullopt;
}

bool hasImageAttachment(const QList<ChatAttachment>& attachments)
{
    for (const ChatAttachment& attachment : attachments) {
        if (!attachment.isDirectory && ChatAttachmentContext::isImagePath(attachment.url.path()))
            return true;
    }
    return false;
}

bool isAINewAppBuild(const RequestReading& reading)
{
    return reading.flags.newAppBuild && (FrontierModelStore::isActive() || LocalOllamaStore::aiDirectBuild());
}

AgentMode requestedMode(const std::optional<AgentMode>& requested, AgentMode registryMode, bool autoModelRoute,
                        const QString& prompt)
{
    if (requested)
        return *requested;
    if (autoModelRoute)
        return AutoModeRouter::agentMode(prompt, registryMode, true);
    return registryMode;
}

AgentMode effectiveMode(const RunModeInputs& in)
{
    const QString lower = in.prompt.toLower();
    if (LocalIntentRouter::looksLikeProjectReadinessQuestion(lower))
        return AgentMode::fast;
    if (in.intentKind == MasterTaskIntent::KindTag::codeEdit)
        return AgentMode::fast;
    if (LocalIntentRouter::prefersFastSingleAgentMacBuildPublic(lower, in.projectRoot))
        return AgentMode::fast;
    if (in.imageAttached)
        return AgentMode::max;
    if (LocalIntentRouter::prefersResearchFirstAIBuild(lower))
        return AgentMode::max;
    if (!in.hyperArmyEnabled)
        return in.resolvedMode;
    if (in.promptKind != PromptIntentRouter::Kind::action)
        return in.resolvedMode;
    if (in.skipArmy || in.intentKind == MasterTaskIntent::KindTag::imageCreate)
        return in.resolvedMode;
    return AgentMode::max;
}

ModelProfile profile(const std::optional<ModelProfile>& requested, const ModelRegistry& registry,
                     const QString& prompt, AgentMode mode, bool autoModelRoute,
                     const std::optional<QString>& projectRoot)
{
    ModelProfile chosen = requested ? *requested : registry.profileForTask(prompt, autoModelRoute, mode);
    if (LocalIntentRouter::prefersFastSingleAgentMacBuildPublic(prompt.toLower(), projectRoot)) {
        const QUuid fastID = ModelProfile::composerFast().id;
        for (const ModelProfile& candidate : registry.profiles()) {
            if (candidate.id == fastID)
                return candidate;
        }
    }
    return chosen;
}

} // namespace RequestModeRules
