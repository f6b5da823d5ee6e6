/*
 * Builds the reading of a request in two steps: what depends on the text alone, then what depends
 * on the folder. A caller enters through of(), which reuses a reading already taken of the same
 * text and otherwise takes a new one. Moving to another folder repeats only the second step, on a
 * copy.
 */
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
    // Uses the two flags set just above, so it has to stay below them.
    flags.newAppBuild
        = ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower) && !flags.fixExisting && !flags.browserRepair;
    flags.incrementalEdit = looksLikeIncrementalEdit(lower);
    flags.browserFeature = looksLikeBrowserFeatureAddition(lower);
    flags.directScaffold = looksLikeDirectScaffoldTask(lower);
    flags.imageRequest = looksLikeImageRequest(lower);
    flags.selfWork = looksLikeVodozevSelfWork(lower);
    flags.readinessQuestion = looksLikeProjectReadinessQuestion(lower);
    // This test gets the prompt as typed, not the lower-cased text.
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
    // Replaces all flags at once, so it must run before readRoot(), which fills in directBuild;
    // the other way round that flag would fall back to false.
    reading.flags = readRequestFlags(prompt, reading.lower);
    reading.readRoot(root);
    return reading;
}

void RequestReading::readRoot(const std::optional<QString>& newRoot)
{
    root = newRoot;
    // Without a folder the intent read earlier is copied, so intentWithoutRoot must be set before
    // this runs.
    intent = newRoot ? MasterTaskIntent::resolve(prompt, newRoot) : intentWithoutRoot;
    job = ParsedUserJob::parse(prompt, newRoot);
    flags.directBuild = LocalIntentRouter::prefersFastSingleAgentMacBuildPublic(lower, newRoot);
}

RequestReading RequestReading::of(const QString& text, const std::optional<QString>& root,
                                  const RequestReading* known)
{
    if (known && known->isOf(text))
        return known->withRoot(root);
    return read(text, root);
}

RequestReading RequestReading::withRoot(const std::optional<QString>& newRoot) const
{
    RequestReading moved = *this;
    // No folder and an empty folder name differ here, so moving between them reads again.
    if (newRoot != root)
        moved.readRoot(newRoot);
    return moved;
}
