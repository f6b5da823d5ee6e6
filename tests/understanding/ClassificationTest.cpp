/*
 * Runs short prompts through the coarse, mission and master classifiers and compares the kinds
 * they answer. The coarse classifier asks the mission classifier in turn, so nesting is counted,
 * and a call made at the limit answers a fixed default. The depth counters are not part of the
 * fixture, so a test that raises one sets it back to zero before it ends.
 */
#include "services/ai/LocalOllamaStore.h"
#include "services/foundation/StudioSettings.h"
#include "services/understanding/ClassifierNesting.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MasterTaskIntent.h"
#include "services/understanding/MissionIntentRouter.h"
#include "services/understanding/PromptIntentRouter.h"
#include "support/TestHome.h"

#include <QDir>
#include <thread>

namespace {

using PromptKind = PromptIntentRouter::Kind;
using MissionKind = MissionIntentRouter::MissionKind;

class ClassificationTest : public TestHomeFixture {
protected:
    // The setting counts as on when never set, and builds then go to the model, which would change
    // template rows such as "build a web browser".
    void SetUp() override { LocalOllamaStore::Settings::aiDirectBuild.set(false); }
};

TEST_F(ClassificationTest, CoarseAndMissionKinds)
{
    struct Case {
        const char* prompt;
        PromptKind coarse;
        MissionKind mission;
    };
    // Neither column can be derived from the other: coarse question goes with mission ask for a
    // blank prompt, but with execute for "discover new music".
    const Case cases[] = {
        {"   ", PromptKind::question, MissionKind::ask},
        {"Hello!", PromptKind::greeting, MissionKind::ask},
        {"what's your plan", PromptKind::metaBlueprint, MissionKind::metaBlueprint},
        {"no code yet", PromptKind::metaBlueprint, MissionKind::metaBlueprint},
        {"look at the repository", PromptKind::discover, MissionKind::discover},
        {"discover the codebase", PromptKind::discover, MissionKind::discover},
        {"discover new music", PromptKind::question, MissionKind::execute},
        {"make me a 2 mb wallpaper", PromptKind::imageCreate, MissionKind::execute},
        {"please make a plan to deploy the server", PromptKind::planRequest, MissionKind::execute},
        // " how " makes it a question, so it is no action and the "plan " rule reads it as a blueprint.
        {"plan how to deploy the server", PromptKind::metaBlueprint, MissionKind::metaBlueprint},
        {"deploy the server", PromptKind::action, MissionKind::execute},
        // Neither a question, an action nor a greeting: the length decides.
        {"lorem ipsum dolor sit amet", PromptKind::question, MissionKind::execute},
        {"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod", PromptKind::action,
         MissionKind::execute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        EXPECT_EQ(PromptIntentRouter::classify(QString::fromUtf8(c.prompt)), c.coarse);
        EXPECT_EQ(MissionIntentRouter::classify(QString::fromUtf8(c.prompt)), c.mission);
    }
}

TEST_F(ClassificationTest, FourthNestedClassifierAnswersItsDefault)
{
    // At depth 3 both calls are refused and answer question and ask, though the same words give
    // action and execute at depth 0.
    ClassifierNesting::setDepth(3);
    EXPECT_EQ(PromptIntentRouter::classify(QStringLiteral("deploy the server")), PromptKind::question);
    EXPECT_EQ(MissionIntentRouter::classify(QStringLiteral("deploy the server")), MissionKind::ask);
    EXPECT_EQ(ClassifierNesting::depth(), 3);

    ClassifierNesting::setDepth(2); // one level left: the coarse call runs, its mission call is refused
    // The coarse answer leans on the mission answer: the refused inner call gives ask, and so the
    // outer one ends as question.
    EXPECT_EQ(PromptIntentRouter::classify(QStringLiteral("deploy the server")), PromptKind::question);
    // The call that did run must give its level back, or later calls on this thread would hit the
    // limit early.
    EXPECT_EQ(ClassifierNesting::depth(), 2);
    ClassifierNesting::setDepth(0);
    EXPECT_EQ(PromptIntentRouter::classify(QStringLiteral("deploy the server")), PromptKind::action);
    EXPECT_EQ(ClassifierNesting::depth(), 0);
}

TEST_F(ClassificationTest, ClassifierGuardIsPerThread)
{
    LocalIntentRouter::setIntentClassifierDepth(LocalIntentRouter::kClassifierGuardLimit);
    const QString request = QStringLiteral("build a web browser");
    // At the limit a lookup answers nullopt and a predicate answers false, whatever the text says.
    EXPECT_FALSE(LocalIntentRouter::directScaffoldEntry(request).has_value());
    EXPECT_FALSE(LocalIntentRouter::prefersResearchFirstAIBuild(QStringLiteral("create a chat program")));
    EXPECT_EQ(LocalIntentRouter::intentClassifierDepth(), LocalIntentRouter::kClassifierGuardLimit);

    bool otherThreadFound = false;
    std::thread other([&] {
        // The counter of the new thread is still below the limit, so the request refused above
        // finds its template here.
        otherThreadFound = LocalIntentRouter::directScaffoldEntry(request).has_value();
    });
    // Joining comes before the check, so that the write to the plain bool has finished and is
    // visible to this thread.
    other.join();
    EXPECT_TRUE(otherThreadFound);

    // One free level is enough for the lookup, and the counter must stand at limit - 1 again
    // afterwards.
    LocalIntentRouter::setIntentClassifierDepth(LocalIntentRouter::kClassifierGuardLimit - 1);
    EXPECT_TRUE(LocalIntentRouter::directScaffoldEntry(request).has_value());
    EXPECT_EQ(LocalIntentRouter::intentClassifierDepth(), LocalIntentRouter::kClassifierGuardLimit - 1);
    LocalIntentRouter::setIntentClassifierDepth(0);
}

TEST_F(ClassificationTest, BlueprintBeforeExecute)
{
    using MissionIntentRouter::shouldBlueprintBeforeExecute;
    const QString longBuild = QStringLiteral(
        "implement a deployment pipeline for our backend with staging, canary releases, health checks, rollbacks, "
        "dashboards and alerting for every single service we run in production today");
    // With the same long text, fast with multitask goes straight on, while changing either one, to
    // max or to plan, asks for a blueprint first.
    EXPECT_FALSE(shouldBlueprintBeforeExecute(longBuild, AgentMode::fast, AgentChatMode::multitask));
    EXPECT_TRUE(shouldBlueprintBeforeExecute(longBuild, AgentMode::fast, AgentChatMode::plan));
    EXPECT_TRUE(shouldBlueprintBeforeExecute(longBuild, AgentMode::max, AgentChatMode::multitask));
    StudioSettings::blueprintBeforeExecute.set(false); // read on every call
    EXPECT_FALSE(shouldBlueprintBeforeExecute(longBuild, AgentMode::max, AgentChatMode::multitask));
    StudioSettings::blueprintBeforeExecute.set(true);
    // Length is not the only way in: this short request qualifies under max with multitask, while
    // "deploy the server" fails even with plan.
    EXPECT_TRUE(shouldBlueprintBeforeExecute(QStringLiteral("scaffold the entire backend server for orders"),
                                             AgentMode::max, AgentChatMode::multitask));
    EXPECT_FALSE(shouldBlueprintBeforeExecute(QStringLiteral("deploy the server"), AgentMode::max,
                                              AgentChatMode::plan));
}

TEST_F(ClassificationTest, CasualChatAndStatusQuestions)
{
    using LocalIntentRouter::looksLikeCasualChat;
    using LocalIntentRouter::looksLikeCasualStatusQuestion;
    EXPECT_TRUE(looksLikeCasualChat(QString()));
    EXPECT_TRUE(looksLikeCasualChat(QStringLiteral("hey lol!")));
    EXPECT_TRUE(looksLikeCasualChat(QStringLiteral("thanks a lot")));
    // A greeting in front does not make a build request casual, while "hey lol!" on its own is.
    EXPECT_FALSE(looksLikeCasualChat(QStringLiteral("hey build me a calculator")));
    EXPECT_TRUE(looksLikeCasualChat(QStringLiteral("what do you think about rust")));
    EXPECT_FALSE(looksLikeCasualChat(QStringLiteral("what if we build a game")));
    EXPECT_TRUE(looksLikeCasualStatusQuestion(QStringLiteral("what are you working on right now")));
    // Chat spellings and swapped letters still match, but a leading "build" turns the same phrase
    // into a command.
    EXPECT_TRUE(looksLikeCasualStatusQuestion(QStringLiteral("wat r u wroking on?")));
    EXPECT_FALSE(looksLikeCasualStatusQuestion(QStringLiteral("build what you are working on")));
}

TEST_F(ClassificationTest, MasterIntentFirstMatchChain)
{
    // Only the waveform row passes a root. With it, a bare wish is read as an edit of that
    // project.
    const QString voiceProject = testHome.path(QStringLiteral("Projects/MyVoiceRecorder"));
    ASSERT_TRUE(QDir().mkpath(voiceProject));
    using Tag = MasterTaskIntent::KindTag;
    struct Case {
        const char* prompt;
        std::optional<QString> root;
        Tag tag;
        // The template's display name for a direct scaffold, empty for the other tags.
        const char* label;
    };
    const Case cases[] = {
        {"   ", std::nullopt, Tag::question, ""},
        {"hey there", std::nullopt, Tag::question, ""},
        {"is it ready?", std::nullopt, Tag::question, ""},
        {"add a dark mode to the same project", std::nullopt, Tag::codeEdit, ""},
        {"run it", std::nullopt, Tag::genericAction, ""},
        {"open the notes project", std::nullopt, Tag::genericAction, ""},
        {"build a web browser", std::nullopt, Tag::directScaffold, "Professional Web Browser"},
        {"Create a servo sketch for Arduino", std::nullopt, Tag::directScaffold, "Servo Sketch"},
        {"i need a waveform too", voiceProject, Tag::codeEdit, ""},
        {"make a 2 mb wallpaper", std::nullopt, Tag::imageCreate, ""},
        {"create a chat program", std::nullopt, Tag::genericAction, ""},
        {"write a poem about rain", std::nullopt, Tag::creativeWriting, ""},
        {"explain recursion", std::nullopt, Tag::question, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        const MasterTaskIntent intent = MasterTaskIntent::resolve(QString::fromUtf8(c.prompt), c.root);
        EXPECT_EQ(intent.kind.tag, c.tag);
        // A null and an empty QString compare equal, so rows with "" accept either.
        EXPECT_EQ(intent.kind.label, QString::fromUtf8(c.label));
        // The lowered text must come from the stored prompt, which is trimmed, and not from the
        // raw argument.
        EXPECT_EQ(intent.lower, intent.prompt.toLower());
    }
    EXPECT_TRUE(MasterTaskIntent::resolve(QStringLiteral("  \n "), std::nullopt).prompt.isEmpty());
}

TEST_F(ClassificationTest, MasterIntentOpenOnlyGuardAtItsBound)
{
    MasterTaskIntentGuard::setDepth(12);
    // The guarded test is skipped; the unguarded one still keeps the voice recorder out.
    const MasterTaskIntent open = MasterTaskIntent::resolve(QStringLiteral("open the voice recorder pro project"), {});
    EXPECT_NE(open.kind.tag, MasterTaskIntent::KindTag::directScaffold);
    // A skipped test must not lower a count it never raised, so 12 stays 12.
    EXPECT_EQ(MasterTaskIntentGuard::depth(), 12);
    MasterTaskIntentGuard::setDepth(0);
}

} // namespace
