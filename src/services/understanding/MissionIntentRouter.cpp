#include "services/understanding/MissionIntentRouter.h"

#include "platform/Text.h"
#include "services/foundation/StudioSettings.h"
#include "services/understanding/ClassifierNesting.h"
#include "services/foundation/KeywordMatch.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/PromptIntentRouter.h"

namespace MissionIntentRouter {

namespace {

// The vendor's own web domain; a request about its server is a large build.
constexpr char kVendorWebDomain[] = "duzive.app";

constexpr qsizetype kShortRequestMax = 79;
constexpr qsizetype kLongRequestMin = 160;

} // namespace

MissionKind classify(const QString& prompt)
{
    const ClassifierNesting::Scope scope;
    if (!scope.allowed())
        return MissionKind::ask;
    const QString lower = Text::trimmed(prompt.toLower());
    if (lower.isEmpty())
        return MissionKind::ask;
    if (isMetaBlueprint(lower))
        return MissionKind::metaBlueprint;
    if (isDiscover(lower))
        return MissionKind::discover;
    const bool action = LocalIntentRouter::looksLikeActionTask(lower);
    if (isPureAsk(lower, AgentChatMode::multitask) && !action)
        return MissionKind::ask;
    if (action)
        return MissionKind::execute;
    if (PromptIntentRouter::isQuestion(lower))
        return MissionKind::ask;
    return MissionKind::execute;
}

bool isMetaBlueprint(const QString& lower)
{
    if (KeywordMatch::containsAny(
            lower, {"how would you approach", "how should we approach", "how do you plan to", "how will you approach",
                    "what jobs will you", "what steps will you", "what's your plan", "whats your plan",
                    "what is your plan", "give me a blueprint", "give me a plan", "show me the plan", "plan only",
                    "planning only", "plan before", "before implementing", "before you implement",
                    "explain workflow", "explain your workflow", "before writing code", "before you write code",
                    "development strategy", "execution blueprint", "blueprint only", "outline the work",
                    "break down the work", "work breakdown", "job manifest", "orchestration plan",
                    "derozu-class plan", "parity audit", "roadmap for", "step by step plan", "step-by-step plan",
                    "what would you build first", "discovery only", "no code yet", "don't write code yet",
                    "do not write code yet"}))
        return true;
    if (lower.startsWith(QLatin1String("plan ")) && !LocalIntentRouter::looksLikeActionTask(lower))
        return true;
    return KeywordMatch::containsAny(lower, {"plan only", "strategy only"});
}

bool isDiscover(const QString& lower)
{
    if (KeywordMatch::containsAny(
            lower, {"look at repo", "look at the repository", "look at my repo", "explore the repo",
                    "explore the codebase", "explore this project", "what exists", "what's in the repo",
                    "what is in the repo", "read-only exploration", "read only exploration", "scan the project",
                    "survey the codebase", "inventory the repo", "map the codebase"}))
        return true;
    return lower.contains(QLatin1String("discover")) && KeywordMatch::containsAny(lower, {"repo", "project", "codebase"});
}

bool isPureAsk(const QString& lower, AgentChatMode chatMode)
{
    if (chatMode == AgentChatMode::ask)
        return true;
    if (PromptIntentRouter::isGreeting(lower))
        return true;
    return PromptIntentRouter::isQuestion(lower) && !LocalIntentRouter::looksLikeActionTask(lower);
}

bool looksLikeContinueMission(const QString& prompt)
{
    return KeywordMatch::containsAny(prompt.toLower(),
                                     {"continue mission", "next job", "run next job", "resume mission", "execute next",
                                      "proceed with mission", "run next manifest job", "approved execute job",
                                      "start job 2", "continue manifest"});
}

bool shouldBlueprintBeforeExecute(const QString& prompt, AgentMode mode, AgentChatMode chatMode)
{
    const QString lower = prompt.toLower();
    if (LocalIntentRouter::looksLikeDirectScaffoldTask(lower) || LocalIntentRouter::looksLikeIncrementalEdit(lower))
        return false;
    if (Text::length(lower) <= kShortRequestMax && !KeywordMatch::containsAny(lower, {"full", "entire"}))
        return false;
    if (classify(prompt) == MissionKind::metaBlueprint)
        return true;
    const bool action = LocalIntentRouter::looksLikeActionTask(lower);
    if (chatMode == AgentChatMode::plan && action)
        return true;
    if (mode != AgentMode::max)
        return false;
    if (!StudioSettings::blueprintBeforeExecute.value())
        return false;
    if (!action)
        return false;
    if (KeywordMatch::containsAny(lower, {"full app", "entire project", "from scratch", "full clone", "clone vodozev"}))
        return true;
    if (lower.contains(QLatin1String(kVendorWebDomain)) && lower.contains(QLatin1String("server")))
        return true;
    if (Text::length(lower) >= kLongRequestMin)
        return true;
    if (!lower.contains(QLatin1String("scaffold")))
        return false;
    return KeywordMatch::containsAny(lower, {"app", "server"});
}

} // namespace MissionIntentRouter
