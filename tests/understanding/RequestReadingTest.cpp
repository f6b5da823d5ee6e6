#include "services/ai/LocalOllamaStore.h"
#include "services/foundation/BuildRequestKeywords.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/RequestReading.h"
#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

// The reading a run carries must say of each request what the scattered tests said of it
// where the run used to ask them: the expected values are those tests, asked here.

namespace {

using namespace LocalIntentRouter;

RequestReading::Flags flagsAsAskedOneByOne(const QString& prompt, const std::optional<QString>& root)
{
    const QString lower = prompt.toLower();
    RequestReading::Flags f;
    f.researchFirst = prefersResearchFirstAIBuild(lower);
    f.ambitiousBuild = BuildRequestKeywords::looksLikeAmbitiousBuildRequest(lower);
    f.creativeWriting = looksLikeCreativeWritingTask(lower);
    f.runOnly = looksLikeRunOnlyIntentPublic(lower);
    f.simpleBuild = looksLikeSimpleMacAppBuild(lower);
    f.directBuild = prefersFastSingleAgentMacBuildPublic(lower, root);
    f.fixExisting = looksLikeFixExistingProjectIntent(lower);
    f.browserRepair = looksLikeWebBrowserRepair(lower);
    f.newAppBuild = ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower) && !looksLikeFixExistingProjectIntent(lower)
        && !looksLikeWebBrowserRepair(lower);
    f.incrementalEdit = looksLikeIncrementalEdit(lower);
    f.browserFeature = looksLikeBrowserFeatureAddition(lower);
    f.directScaffold = looksLikeDirectScaffoldTask(lower);
    f.imageRequest = looksLikeImageRequest(lower);
    f.selfWork = looksLikeVodozevSelfWork(lower);
    f.readinessQuestion = looksLikeProjectReadinessQuestion(lower);
    f.skipHyperArmySaid = shouldSkipHyperArmy(prompt);
    return f;
}

class RequestReadingTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        LocalOllamaStore::Settings::aiDirectBuild.set(false);
        // A folder made from the voice-recorder template is an open scaffold project,
        // which turns a feature request into a code edit.
        ASSERT_TRUE(QDir().mkpath(voiceProject));
    }

    const QString voiceProject = testHome.path(QStringLiteral("Projects/MyVoiceRecorder"));
};

// Prompts from the route, dispatch and intent tests, each read without a folder and for
// the open project.
TEST_F(RequestReadingTest, EachPromptReadsAsItsScatteredTestsSaid)
{
    const char* const prompts[] = {
        "",
        "hello there",
        "is it ready?",
        "run it",
        "open it in xcode",
        "build a todo app",
        "build a notes app with sync",
        "build a mac app called Tally",
        "build a simple mac app that shows the time",
        "build a professional web browser like chrome",
        "build a web browser",
        "fix the existing macos app build errors in my project",
        "add a mute button to the current project",
        "i need a waveform too",
        "create a calculator app",
        "create a chat program",
        "build one app with a web browser, an antivirus and a calculator",
        "build a REST API server for a bookshop with user accounts, an inventory database, and an admin panel",
        "generate an image of a red fox in the snow",
        "draw me a sunset over the sea",
        "write a short story about a lighthouse",
        "write a poem about rain",
        "tell me about the northern lights",
        "rename the folder downloads to archive",
        "improve duzive's own chat panel",
    };
    for (const std::optional<QString>& root : {std::optional<QString>(), std::optional<QString>(voiceProject)}) {
        for (const char* text : prompts) {
            const QString prompt = QString::fromUtf8(text);
            SCOPED_TRACE(std::string(text) + (root ? " (with the open project)" : " (no folder)"));
            const RequestReading reading = RequestReading::read(prompt, root);
            EXPECT_EQ(reading.lower, prompt.toLower());
            EXPECT_EQ(reading.root, root);
            EXPECT_EQ(reading.intent, MasterTaskIntent::resolve(prompt, root));
            EXPECT_EQ(reading.intentWithoutRoot, MasterTaskIntent::resolve(prompt, std::nullopt));
            EXPECT_EQ(reading.job, ParsedUserJob::parse(prompt, root));
            EXPECT_EQ(reading.promptKind, PromptIntentRouter::classify(prompt));
            EXPECT_EQ(reading.flags, flagsAsAskedOneByOne(prompt, root));
        }
    }
}

// A run that moves to another folder reads again what depends on the folder, and only that.
TEST_F(RequestReadingTest, AReadingMovedToAFolderEqualsOneTakenThere)
{
    const QString prompt = QStringLiteral("i need a waveform too");
    const RequestReading here = RequestReading::read(prompt, std::nullopt);
    const RequestReading moved = here.withRoot(voiceProject);
    EXPECT_EQ(moved, RequestReading::read(prompt, voiceProject));
    // Moving reads the intent again rather than keeping the one it had.
    RequestReading stale = here;
    stale.intent.kind.tag = MasterTaskIntent::KindTag::imageCreate;
    EXPECT_EQ(stale.withRoot(voiceProject).intent, MasterTaskIntent::resolve(prompt, voiceProject));
    EXPECT_EQ(moved.withRoot(std::nullopt), here);
}

// A part that may run for another prompt than the request's keeps the reading it was
// given only when that reading is of its own prompt.
TEST_F(RequestReadingTest, AKnownReadingIsUsedOnlyForItsOwnPrompt)
{
    RequestReading known = RequestReading::read(QStringLiteral("build a todo app"), std::nullopt);
    // Marked so that using it shows: no fresh read says this of the prompt.
    known.flags.selfWork = true;

    EXPECT_TRUE(RequestReading::of(QStringLiteral("build a todo app"), std::nullopt, &known).flags.selfWork);
    const RequestReading other = RequestReading::of(QStringLiteral("write a poem about rain"), std::nullopt, &known);
    EXPECT_EQ(other, RequestReading::read(QStringLiteral("write a poem about rain"), std::nullopt));
    EXPECT_EQ(RequestReading::of(QStringLiteral("run it"), std::nullopt, nullptr),
              RequestReading::read(QStringLiteral("run it"), std::nullopt));
    // An empty reading is of no prompt, not even the empty one.
    EXPECT_FALSE(RequestReading().isOf(QString()));
}

} // namespace
