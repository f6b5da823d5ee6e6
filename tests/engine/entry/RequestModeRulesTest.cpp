/*
 * Pins down how a request's run mode, attachments and model profile are decided. The mode cases
 * begin with one neutral input, change it and compare the outcome, so a row with several triggers
 * shows which rule goes first. The attachment cases work on made-up paths with a stated directory
 * flag. The registry cases share three profiles, set up again for each test, and follow the
 * fallback from the caller's choice to the registry's.
 */
#include "services/engine/entry/RequestModeRules.h"

#include "services/routing/ModelRegistry.h"
#include "support/ClosedModelRoutes.h"
#include "support/TestHome.h"

#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using RequestModeRules::RunModeInputs;
using Tag = MasterTaskIntent::KindTag;
using Kind = PromptIntentRouter::Kind;

// A request with nothing that forces a mode: an action, no image, the hyper army on.
RunModeInputs neutralAction(AgentMode resolved)
{
    RunModeInputs in;
    // The wording must trigger none of the prompt rules (readiness question, simple Mac build,
    // research-first build), or a row's own change would no longer decide its result.
    in.prompt = QStringLiteral("tidy up the log output of the parser");
    in.intentKind = Tag::genericAction;
    in.promptKind = Kind::action;
    in.resolvedMode = resolved;
    in.hyperArmyEnabled = true;
    return in;
}

// The URL is built from the text alone and nothing is created on disk, so the caller has to say
// whether the path is a directory.
ChatAttachment fileAttachment(const QString& path, bool directory = false)
{
    return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), directory};
}

// Taken together the rows give the order: readiness question, code edit and simple Mac build force
// fast; then an image or a research-first build forces max; then the hyper army lifts a plain
// action to max; otherwise the resolved mode stands.
TEST(RequestModeRulesTest, EffectiveModeTakesTheFirstRuleThatHolds)
{
    struct Row {
        const char* name;
        std::function<void(RunModeInputs&)> change;
        // Where a rule is meant to force a mode, resolved is the opposite of expected, so a rule
        // that did not fire would show as a failure.
        AgentMode resolved;
        AgentMode expected;
    };
    const std::vector<Row> rows{
        {"an action with the hyper army on runs max even when fast was resolved", [](RunModeInputs&) {},
         AgentMode::fast, AgentMode::max},
        {"a readiness question is fast before anything else",
         [](RunModeInputs& in) {
             // The image alone would force max and max was also resolved, so fast can only come
             // from a rule that is tested before the image.
             in.prompt = QStringLiteral("Is it ready?");
             in.imageAttached = true;
         },
         AgentMode::max, AgentMode::fast},
        {"a code edit is fast even with an image", [](RunModeInputs& in) {
             in.intentKind = Tag::codeEdit;
             in.imageAttached = true;
         },
         AgentMode::max, AgentMode::fast},
        {"a simple Mac build is fast even with an image", [](RunModeInputs& in) {
             in.prompt = QStringLiteral("build a timer app");
             in.imageAttached = true;
         },
         AgentMode::max, AgentMode::fast},
        {"an attached image needs max even without the hyper army", [](RunModeInputs& in) {
             in.imageAttached = true;
             in.hyperArmyEnabled = false;
         },
         AgentMode::fast, AgentMode::max},
        {"a research-first build needs max even without the hyper army", [](RunModeInputs& in) {
             in.prompt = QStringLiteral("create a chat program");
             in.hyperArmyEnabled = false;
         },
         AgentMode::fast, AgentMode::max},
        {"without the hyper army the resolved mode stays", [](RunModeInputs& in) { in.hyperArmyEnabled = false; },
         AgentMode::fast, AgentMode::fast},
        {"a question keeps the resolved mode", [](RunModeInputs& in) { in.promptKind = Kind::question; },
         AgentMode::fast, AgentMode::fast},
        {"the skip-army flag keeps the resolved mode", [](RunModeInputs& in) { in.skipArmy = true; },
         AgentMode::fast, AgentMode::fast},
        {"an image request keeps the resolved mode", [](RunModeInputs& in) { in.intentKind = Tag::imageCreate; },
         AgentMode::fast, AgentMode::fast},
        {"a resolved max stays max when nothing raises it", [](RunModeInputs& in) { in.hyperArmyEnabled = false; },
         AgentMode::max, AgentMode::max},
    };
    for (const Row& row : rows) {
        // Built anew for each row, so one row's change cannot leak into the next.
        RunModeInputs in = neutralAction(row.resolved);
        row.change(in);
        EXPECT_EQ(RequestModeRules::effectiveMode(in), row.expected) << row.name;
    }
}

TEST(RequestModeRulesTest, ImageAndFolderSearches)
{
    using RequestModeRules::firstDirectoryAttachment;
    using RequestModeRules::hasImageAttachment;
    const ChatAttachment notes = fileAttachment("/tmp/a/notes.txt");
    const ChatAttachment shot = fileAttachment("/tmp/a/Shot.PNG");
    const ChatAttachment folderNamedLikeImage = fileAttachment("/tmp/a/photos.png", true);
    const ChatAttachment project = fileAttachment("/tmp/a/Project", true);

    EXPECT_TRUE(hasImageAttachment({notes, shot}));
    EXPECT_TRUE(hasImageAttachment({fileAttachment("/tmp/a/scan.tif")}));
    // The name ends in .png, but the directory flag rules it out as an image.
    EXPECT_FALSE(hasImageAttachment({notes, folderNamedLikeImage}));
    EXPECT_FALSE(hasImageAttachment({fileAttachment("/tmp/a/.png")})); // a hidden file has no extension
    EXPECT_FALSE(hasImageAttachment({}));

    // The file is passed over, and of the two folders the one listed first is returned.
    EXPECT_EQ(firstDirectoryAttachment({notes, folderNamedLikeImage, project}), folderNamedLikeImage);
    EXPECT_EQ(firstDirectoryAttachment({notes, shot}), std::nullopt);
}

class RequestModeRulesRegistryTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        closeModelRoutes();
        other.id = QUuid::createUuid();
        other.name = QStringLiteral("Other");
        other.modelID = QStringLiteral("other-model");
        // Only the name differs from the preset, so the name in a result tells the registry's own
        // entry from a freshly made preset.
        fastCopy = ModelProfile::composerFast();
        fastCopy.name = QStringLiteral("My fast copy");
        active.id = QUuid::createUuid();
        active.name = QStringLiteral("Active");
        active.modelID = QStringLiteral("active-model");
    }

    ModelProfile other, fastCopy, active;
};

TEST_F(RequestModeRulesRegistryTest, RequestedModeComesFromTheCallerThenTheAutomaticRouteThenTheRegistry)
{
    using RequestModeRules::requestedMode;
    const QString question = QStringLiteral("what is a swift protocol?");
    const QString codeTask = QStringLiteral("write a python script that renames photos");
    // The automatic route would pick fast for this question, as the third check shows, yet the
    // caller's max stands.
    EXPECT_EQ(requestedMode(AgentMode::max, AgentMode::fast, true, question), AgentMode::max);
    // With the automatic route off the prompt has no say, and the registry's mode is the last
    // resort.
    EXPECT_EQ(requestedMode(std::nullopt, AgentMode::max, false, question), AgentMode::max);
    EXPECT_EQ(requestedMode(std::nullopt, AgentMode::max, true, question), AgentMode::fast);
    EXPECT_EQ(requestedMode(std::nullopt, AgentMode::fast, true, codeTask), AgentMode::max);
}

TEST_F(RequestModeRulesRegistryTest, ProfileIsTheCallersUnlessASimpleMacBuildFindsTheFastPreset)
{
    ModelRegistry registry;
    registry.setProfiles({active, fastCopy});
    registry.setActiveProfileID(active.id);
    const QString plain = QStringLiteral("tidy up the log output of the parser");
    const QString macBuild = QStringLiteral("build a timer app");

    EXPECT_EQ(RequestModeRules::profile(other, registry, plain, AgentMode::max, false, std::nullopt).name,
              QStringLiteral("Other"));
    EXPECT_EQ(RequestModeRules::profile(std::nullopt, registry, plain, AgentMode::fast, false, std::nullopt).name,
              QStringLiteral("Active"));
    // The registry's own copy of the preset wins, even over the caller's choice.
    EXPECT_EQ(RequestModeRules::profile(other, registry, macBuild, AgentMode::fast, false, std::nullopt).name,
              QStringLiteral("My fast copy"));

    // Without the preset in the registry the build rule finds nothing to switch to, so the same
    // prompt and mode now leave the caller's profile in place.
    registry.setProfiles({active});
    EXPECT_EQ(RequestModeRules::profile(other, registry, macBuild, AgentMode::fast, false, std::nullopt).name,
              QStringLiteral("Other"));
}

} // namespace
