#include "services/understanding/RequestReading.h"

#include "services/foundation/BuildRequestKeywords.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/LocalIntentRouter.h"

namespace {

RequestReading::Flags readRequestFlags(const QString& prompt, const QString& lower)
{
    using namespace LocalIntentRouter;
    RequestReading::Flags flags;
    flags.researchFirst = prefersResearchFirstAIBuild(lower);
    flags.ambitiousBuild = BuildRequestKeywords::looksLikeAmbitiousBuildRequest(lower);
    flags.creativeWriting = looksLikeCreativeWritingTask(lower);
    flags.runOnly = looksLikeRunOnlyIntentPublic(lower);
    flags.simpleBuild = looksLikeSimpleMacAppBuild(lower);
    flags.fixExisting = looksLikeFixExistingProjectIntent(lower);
    flags.browserRepair = looksLikeWebBrowserRepair(lower);
    flags.newAppBuild
        = ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower) && !flags.fixExisting && !flags.browserRepair;
    flags.incrementalEdit = looksLikeIncrementalEdit(lower);
    flags.browserFeature = looksLikeBrowserFeatureAddition(lower);
    flags.directScaffold = looksLikeDirectScaffoldTask(lower);
    flags.imageRequest = looksLikeImageRequest(lower);
    flags.selfWork = looksLikeVodozevSelfWork(lower);
    flags.scaffoldCodeKeywords = scaffoldCodeBuildKeywordsDirect(lower);
    flags.skipHyperArmySaid = shouldSkipHyperArmy(prompt);
    return flags;
}

} // namespace

RequestReading RequestReading::read(const QString& prompt, const std::optional<QString>& root)
{
    RequestReading reading;
    reading.prompt = prompt;
    reading.lower = prompt.toLower();
    reading.intentWithoutRoot = MasterTaskIntent::resolve(prompt, std::nullopt);
    reading.promptKind = PromptIntentRouter::classify(prompt);
    reading.flags = readRequestFlags(prompt, reading.lower);
    return reading.withRoot(root);
}

RequestReading RequestReading::withRoot(const std::optional<QString>& newRoot) const
{
    RequestReading moved = *this;
    moved.root = newRoot;
    moved.intent = newRoot ? MasterTaskIntent::resolve(prompt, newRoot) : intentWithoutRoot;
    moved.job = ParsedUserJob::parse(prompt, newRoot);
    moved.flags.directBuild = LocalIntentRouter::prefersFastSingleAgentMacBuildPublic(lower, newRoot);
    return moved;
}
