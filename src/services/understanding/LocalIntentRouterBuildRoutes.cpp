// How a build request is served: a built-in template at once, the local model
// directly, research first, one fast agent for a plain Mac app, or the game studio.
#include "services/understanding/LocalIntentRouter.h"

#include "services/foundation/BuildRequestKeywords.h"
#include "services/foundation/KeywordMatch.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/IntentLexicon.h"
#include "services/understanding/LocalIntentRouterRules.h"
#include "services/understanding/RequestFacts.h"

namespace LocalIntentRouter {

using KeywordMatch::containsAny;

namespace {

// The model settings, read on every call.
bool remoteModelActive()
{
    const std::shared_ptr<RequestFacts> facts = RequestFacts::registered();
    return facts && facts->remoteModelActive();
}

bool localDirectBuild()
{
    const std::shared_ptr<RequestFacts> facts = RequestFacts::registered();
    return facts && facts->localDirectBuild();
}

// A new-app build that no fix or browser repair explains.
bool isPlainNewAppBuild(const QString& lower)
{
    return ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower) && !looksLikeFixExistingProjectIntent(lower)
           && !looksLikeWebBrowserRepair(lower);
}

bool isLargeBuild(const QString& lower)
{
    return BuildRequestKeywords::looksLikeAmbitiousBuildRequest(lower)
           || BuildRequestKeywords::looksLikeMultiFeatureBuildRequest(lower) || looksLikeGameStudioRequest(lower);
}

} // namespace

bool hasXcodeWord(const QString& lower) { return IntentLexicon::containsWordIgnoringCase(lower, QStringLiteral("xcode")); }

bool remoteBuildsNewApp(const QString& lower) { return remoteModelActive() && isPlainNewAppBuild(lower); }

bool looksLikeDirectScaffoldTask(const QString& lower)
{
    if (remoteBuildsNewApp(lower))
        return false;
    if (localBuildBypass(lower))
        return false;
    if (looksLikeWebBrowserRepair(lower))
        return false;
    if (containsAny(lower, {"add ", "modify", "fix ", "repair", "debug", "change ", "update ", "extend "}))
        return false;
    if (looksLikeDuziveMobileScaffold(lower) || prefersTemplateFirstScaffold(lower))
        return true;
    if (prefersResearchFirstAIBuild(lower))
        return false;
    if (looksLikeCasualChat(lower) || openOnlyIntentKeywordsDirect(lower))
        return false;
    if (directScaffoldEntry(lower))
        return true;
    if (looksLikeIncrementalEdit(lower))
        return false;
    return mentionsServoSketch(lower);
}

bool localBuildBypass(const QString& lower)
{
    if (remoteModelActive())
        return false;
    return localDirectBuild() && isPlainNewAppBuild(lower);
}

bool prefersTemplateFirstScaffold(const QString& lower)
{
    if (remoteModelActive())
        return false;
    if (localBuildBypass(lower))
        return false;
    if (looksLikeDuziveMobileScaffold(lower) || looksLikeWebBrowserScaffold(lower)
        || looksLikeBusinessCalculatorScaffold(lower) || looksLikeAdvancedCalculatorScaffold(lower))
        return true;
    if (ProjectNameSanitizer::calculatorFolderName(lower))
        return true;
    if (lower.contains(QLatin1String("tone")) && containsAny(lower, {"generator", "gen"}))
        return true;
    if (!openOnlyIntentKeywordsDirect(lower) && voiceRecorderKeywordsDirect(lower))
        return true;
    if (looksLikeVoiceRecorderProScaffold(lower))
        return true;
    if (looksLikeBrowserFeatureAddition(lower) || looksLikeWebBrowserRepair(lower))
        return false;
    return BuildRequestKeywords::looksLikeSecurityAntivirusKeyword(lower);
}

bool prefersResearchFirstAIBuildImpl(const QString& lower)
{
    if (looksLikeProjectReadinessQuestion(lower) || looksLikeWebBrowserRepair(lower)
        || looksLikeFixExistingProjectIntent(lower) || looksLikeBrowserFeatureAddition(lower)
        || looksLikeSimpleMacAppBuild(lower) || ParsedUserJob::wantsEditInPlaceOnly(lower))
        return false;
    if (!IntentLexicon::containsExplicitCreateIntent(lower))
        return false;
    if (prefersTemplateFirstScaffold(lower))
        return false;
    if (mentionsServoSketch(lower))
        return false;
    if (isLargeBuild(lower))
        return true;
    if (ProjectNameSanitizer::calculatorFolderName(lower))
        return true;
    if (!containsAny(lower, {"build", "create", "make", "scaffold"}))
        return false;
    if (BuildRequestKeywords::looksLikeSecurityAntivirusKeyword(lower))
        return true;
    if (lower.contains(QLatin1String("app")) || hasXcodeWord(lower) || containsAny(lower, {"swift", "swiftui"}))
        return true;
    // A request that names the text or code files it wants ("create notes.md and todo.md
    // in the project") asks for those files, not for a new program, whatever else its
    // words name.
    if (IntentLexicon::namesTextOrCodeFile(lower))
        return false;
    if (lower.contains(QLatin1String("project")))
        return true;
    return containsAny(lower, {"calculator", "browser", "todo", "tone", "voice", "recorder", "walkie", "chat",
                               "security", "antivirus", "server", "website", "program", "software", "guitar", "tuner",
                               "audio", "music", "pitch", "metronome", "microphone"});
}

bool prefersResearchFirstAIBuild(const QString& lower)
{
    return withIntentClassifierGuard(false, [&lower] { return prefersResearchFirstAIBuildImpl(lower); });
}

bool looksLikeSimpleMacAppBuild(const QString& lower)
{
    if (looksLikeProjectReadinessQuestion(lower) || looksLikeFixExistingProjectIntent(lower)
        || looksLikeBrowserFeatureAddition(lower) || looksLikeIncrementalEdit(lower)
        || prefersTemplateFirstScaffold(lower))
        return false;
    if (containsAny(lower, {"army of workers", "parallel workers", "multiple workers"}))
        return false;
    if (!containsAny(lower, {"build", "create", "make", "scaffold"}))
        return false;
    if (!lower.contains(QLatin1String("app")) && !hasXcodeWord(lower)
        && !containsAny(lower, {"swift", "swiftui", "macos", "mac app"}))
        return false;
    if (isLargeBuild(lower))
        return false;
    if (containsAny(lower, {"professional", "full app", "entire project", "from scratch", "refactor entire",
                            "server setup", "setup server", "deploy", "architecture", "research first",
                            "deep research", "complex", "ambitious", "multiple servers"}))
        return false;
    if (lower.contains(QLatin1String("browser")))
        return !containsAny(lower, {"build", "create"});
    return true;
}

bool prefersFastSingleAgentMacBuildPublic(const QString& lower, const std::optional<QString>&)
{
    return looksLikeSimpleMacAppBuild(lower);
}

bool scaffoldCodeBuildKeywordsDirect(const QString& lower)
{
    if (voiceRecorderKeywordsDirect(lower) || voiceRecorderProKeywordsDirect(lower) || looksLikeWebBrowserScaffold(lower)
        || looksLikeBusinessCalculatorScaffold(lower) || looksLikeAdvancedCalculatorScaffold(lower))
        return true;
    if (!looksLikeBrowserFeatureAddition(lower) && !looksLikeWebBrowserRepair(lower)
        && BuildRequestKeywords::looksLikeSecurityAntivirusKeyword(lower))
        return true;
    for (const char* word : {"xcode", "swift", "swiftui"}) {
        if (IntentLexicon::containsWordIgnoringCase(lower, QLatin1String(word)))
            return true;
    }
    if (containsAny(lower, {"tone generator", "tone gen", "moon", "flight simulator", "flight path", "simulation",
                            "play button", "animation"}))
        return true;
    for (const char* verb : {"build", "create", "make", "scaffold"}) {
        if (IntentLexicon::containsWordIgnoringCase(lower, QLatin1String(verb)) && containsAny(lower, {"app", "project"}))
            return true;
    }
    if (containsAny(lower, {"recorder", "recording"}))
        return lower.contains(QLatin1String("app")) || hasXcodeWord(lower) || lower.contains(QLatin1String("swift"));
    return false;
}

bool looksLikeGameStudioRequest(const QString& lower)
{
    if (openOnlyIntentKeywordsDirect(lower))
        return false;
    if (containsAny(lower, {"pacman", "pac-man", "pac man", "mario", "snake", "tetris", "platformer", "shooter",
                            "rozazu", "flappy"}))
        return true;
    if (lower.contains(QLatin1String("game")) && containsAny(lower, {"make", "create", "build", "scaffold"}))
        return true;
    return containsAny(lower, {"make a game", "create a game", "3d game", "2d game", "godot game", "browser game",
                               "html5 game", "video game", "platform game"});
}

} // namespace LocalIntentRouter

namespace LocalIntentRouter {

bool looksLikeVodozevSelfWork(const QString& lower)
{
    if (looksLikeDuziveMobileScaffold(lower))
        return false;
    if (KeywordMatch::containsAll(lower, {"implementation gate", "duzivemobile"}))
        return false;
    if (!containsAny(lower, {"fix yourself", "fix your self", "fix the app", "middle window", "center window",
                             "placeholder", "duzive", "vodozev"}))
        return false;
    return containsAny(lower, {"improve", "fix", "update", "edit", "self", "source", "xcode", "dmg", "install",
                               "rebuild", "own", "ui", "layout", "toolbar", "icon", "middle", "window", "yourself"});
}

} // namespace LocalIntentRouter
