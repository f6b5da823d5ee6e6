#include "platform/UserDefaults.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/understanding/IntentLexicon.h"
#include "services/understanding/LocalIntentRouter.h"
#include "support/TestHome.h"

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

namespace {

using Predicate = bool (*)(const QString&);

// One keyword test, one lower-cased request, the answer. Many rows are the traps where
// the order of the steps or a substring-versus-word test decides.
struct PredicateCase {
    const char* predicate;
    Predicate test;
    const char* text;
    bool expected;
};

void PrintTo(const PredicateCase& c, std::ostream* os) { *os << c.predicate << "(\"" << c.text << "\")"; }

// The build-route answers depend on the direct-build setting, on when never written;
// rows that need it off say so through the fixture below.
class PredicateTest : public TestHomeFixture, public ::testing::WithParamInterface<PredicateCase> {
protected:
    void SetUp() override { LocalOllamaStore::Settings::aiDirectBuild.set(false); }
};

TEST_P(PredicateTest, AnswersAsTheRulesSay)
{
    EXPECT_EQ(GetParam().test(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

#define ROW(fn, text, expected) PredicateCase{#fn, &fn, text, expected}
using namespace LocalIntentRouter;

INSTANTIATE_TEST_SUITE_P(
    Lexicon, PredicateTest,
    ::testing::Values(ROW(IntentLexicon::containsExplicitCreateIntent, "make sure the build passes", true),
                      ROW(IntentLexicon::containsScaffoldVerb, "make sure the build passes", true),
                      ROW(IntentLexicon::containsExplicitCreateIntent, "make sure it works", false),
                      ROW(IntentLexicon::containsScaffoldVerb, "make sure it works", false),
                      ROW(IntentLexicon::containsExplicitCreateIntent, "make sure you generate docs", false),
                      ROW(IntentLexicon::containsScaffoldVerb, "make sure you generate docs", true),
                      ROW(IntentLexicon::containsExplicitCreateIntent, "make me a timer", true),
                      ROW(IntentLexicon::containsExplicitCreateIntent, "start a new project", true),
                      ROW(IntentLexicon::containsScaffoldVerb, "start a new project", false),
                      ROW(IntentLexicon::containsExplicitCreateIntent, "rebuild the app", false),
                      ROW(IntentLexicon::containsScaffoldVerb, "rebuild the app", false),
                      ROW(IntentLexicon::containsScaffoldVerb, "build-it now", true),
                      ROW(IntentLexicon::containsScaffoldVerb, "generate a logo", true),
                      ROW(IntentLexicon::containsExplicitCreateIntent, "generate a logo", false),
                      // Unicode word boundaries: a letter with an accent is a word character.
                      ROW(IntentLexicon::containsScaffoldVerb, "buildé", false)));

INSTANTIATE_TEST_SUITE_P(
    Intents, PredicateTest,
    ::testing::Values(ROW(looksLikeActionTask, "can you build a swift app?", true),
                      ROW(looksLikeActionTask, "what is a server", false),
                      ROW(looksLikeActionTask, "serverless", false),
                      ROW(looksLikeActionTask, "deploy the server", true),
                      ROW(looksLikeActionTask, "add endpoint for users", true),
                      ROW(looksLikeProjectReadinessQuestion, "is it ready", true),
                      ROW(looksLikeProjectReadinessQuestion, "build the app, is it ready", true),
                      ROW(looksLikeProjectReadinessQuestion, "did it finish building the calculator", false),
                      ROW(looksLikeProjectReadinessQuestion, "did it finish", false),
                      ROW(looksLikeProjectReadinessQuestion, "did it finish?", true),
                      ROW(looksLikeVagueFix, "fix", true),
                      ROW(looksLikeVagueFix, "fix it now", true),
                      ROW(looksLikeVagueFix, "please help", true),
                      ROW(looksLikeVagueFix, "fixes", false),
                      ROW(looksLikeFixExistingProjectIntent, "fix the login page", true),
                      ROW(looksLikeFixExistingProjectIntent, "fix it in a new app", false),
                      ROW(looksLikeIncrementalEdit, "add a dark mode to the same project", true),
                      ROW(looksLikeIncrementalEdit, "add a settings page from scratch", false),
                      ROW(looksLikeIncrementalEdit, "fix bug in main.py", true),
                      ROW(looksLikeIncrementalEdit, "i want the mic to show in the app", true),
                      ROW(looksLikeIncrementalEdit,
                          "i would really love it if there was a recorder here too, with lots and lots of small "
                          "details that make everything feel polished and complete overall",
                          false),
                      ROW(looksLikeIncrementalEdit, "create a servo sketch for arduino and add a sweep", false),
                      ROW(looksLikeRunOnlyPhrase, "please run it!", true),
                      ROW(looksLikeRunOnlyPhrase, "ok launch the app", true),
                      ROW(looksLikeRunOnlyPhrase, "ok, launch the app", false),
                      ROW(looksLikeRunOnlyPhrase, "just please run it", true),
                      ROW(looksLikeRunOnlyPhrase, "please just run it", false),
                      ROW(looksLikeRunOnlyPhrase, "run it in the simulator", true),
                      ROW(looksLikeRunOnlyIntent, "try again", true),
                      ROW(looksLikeRunOnlyIntent, "open it in xcode", false),
                      ROW(looksLikeCreativeWritingTask, "write a story about a dragon", true),
                      ROW(looksLikeCreativeWritingTask, "write a story app in swiftui", false),
                      ROW(looksLikeCreativeWritingTask, "draw a picture for my book", false),
                      ROW(shouldSkipHyperArmy, "IS IT READY", true),
                      ROW(shouldSkipHyperArmy, "set up a website monitoring service", false),
                      ROW(looksLikeAppFeatureAddition, "add a volume bar in the app", true),
                      ROW(looksLikeAppFeatureAddition, "build me a waveform app", false),
                      ROW(looksLikeOpenProjectUIVerification, "make sure the play button works in the app", true),
                      ROW(looksLikeProjectStatusQuestion, "does the tone generator work", true)));

INSTANTIATE_TEST_SUITE_P(
    Templates, PredicateTest,
    ::testing::Values(ROW(looksLikeWebBrowserScaffold, "make a browser with tabs", true),
                      ROW(looksLikeWebBrowserScaffold, "a browser like firefox", true),
                      ROW(looksLikeWebBrowserScaffold, "is the web browser ready?", false),
                      ROW(looksLikeWebBrowserRepair, "the browser is stuck on a blank page", true),
                      ROW(looksLikeWebBrowserRepair, "the calculator is stuck", false),
                      ROW(looksLikeBrowserFeatureAddition, "add an antivirus tab to the browser", true),
                      ROW(looksLikeBrowserFeatureAddition, "add an antivirus scanner", false),
                      ROW(looksLikeBrowserFeatureAddition, "browser tab colours", false),
                      ROW(looksLikeBusinessCalculatorScaffold, "bussiness calculator", true),
                      ROW(looksLikeBusinessCalculatorScaffold, "texas instruments calculator", true),
                      ROW(looksLikeAdvancedCalculatorScaffold, "calculator project", true),
                      ROW(looksLikeAdvancedCalculatorScaffold, "business calculator pro", false),
                      ROW(voiceRecorderKeywordsDirect, "voice memo recorder app", true),
                      ROW(voiceRecorderKeywordsDirect, "fix recorder.swift", false),
                      ROW(voiceRecorderKeywordsDirect, "voice rec", true),
                      ROW(voiceRecorderProKeywordsDirect, "open the voice recorder pro project", true),
                      ROW(looksLikeVoiceRecorderProScaffold, "open the voice recorder pro project", false),
                      ROW(looksLikeFRPServerScaffold, "frp tunnel for my mac", true),
                      ROW(looksLikeFRPServerScaffold, "frp", false),
                      ROW(looksLikeDuziveMobileScaffold, "duzive ios companion with remote", true)));

INSTANTIATE_TEST_SUITE_P(
    Media, PredicateTest,
    ::testing::Values(ROW(imageRequestKeywordsDirect, "draw me a cat", true),
                      ROW(imageRequestKeywordsDirect, "draw the architecture diagram", false),
                      ROW(looksLikeImageRequest, "make a 2 mb wallpaper", true),
                      ROW(looksLikeImageRequest, "build a photo editor app", false),
                      ROW(looksLikeImageRequest, "picture of the moon", false),
                      ROW(looksLikeImageRequest, "make it 5 mb", true),
                      ROW(looksLikeImageRequest, "a 5 mb file", true),
                      ROW(looksLikeImageRequest, "small file of 300 kb", true),
                      ROW(imageRequestKeywordsDirect, "small file of 300 kb", false),
                      ROW(imageRequestKeywordsDirect, "verify the app photo", true),
                      ROW(looksLikeImageRequest, "verify the app photo", false),
                      ROW(looksLikeImageRequest, "a pic", true),
                      ROW(looksLikeImageRequest, "topic list", false),
                      ROW(wantsOpenGeneratedMediaDirect, "open it", true),
                      ROW(openOnlyIntentKeywordsDirect, "open it", false),
                      ROW(openOnlyIntentKeywordsDirect, "switch to the calculator project", true),
                      ROW(openOnlyIntentKeywordsDirect, "open the app when done", false),
                      ROW(openOnlyIntentKeywordsDirect, "make a folder and open it", false),
                      ROW(openOnlyIntentKeywordsDirect, "go back to tonegen", true),
                      ROW(looksLikeOpenInXcodeIntent, "open it in xcode", true),
                      ROW(openOnlyIntentKeywordsDirect, "open it in xcode", false),
                      ROW(looksLikeOpenInXcodeIntent, "build it and open in xcode when done", true),
                      ROW(looksLikeOpenInXcodeIntent, "build it and open in xcode", false),
                      ROW(wantsOpenInXcodeWhenReady, "if ready open it", true)));

INSTANTIATE_TEST_SUITE_P(
    BuildRoutes, PredicateTest,
    ::testing::Values(ROW(looksLikeDirectScaffoldTask, "update the servo sketch", false),
                      ROW(looksLikeDirectScaffoldTask, "create a servo sketch for arduino", true),
                      ROW(looksLikeDirectScaffoldTask, "build a web browser", true),
                      ROW(looksLikeDirectScaffoldTask, "build a tone generator", true),
                      ROW(looksLikeDirectScaffoldTask, "fix the web browser", false),
                      ROW(looksLikeDirectScaffoldTask, "open the notes project", false),
                      ROW(looksLikeDirectScaffoldTask, "hello", false),
                      ROW(looksLikeSimpleMacAppBuild, "make me a professional web browser app in swift", false),
                      ROW(looksLikeSimpleMacAppBuild, "build a timer app", true),
                      ROW(looksLikeSimpleMacAppBuild, "build a timer app with parallel workers", false),
                      ROW(looksLikeGameStudioRequest, "build a snake game", true),
                      ROW(looksLikeGameStudioRequest, "open the snake game project", false),
                      ROW(scaffoldCodeBuildKeywordsDirect, "picture of the moon", true),
                      ROW(scaffoldCodeBuildKeywordsDirect, "swiftly done", false),
                      ROW(prefersTemplateFirstScaffold, "make a tone gen", true),
                      ROW(prefersResearchFirstAIBuild, "create a chat program", true),
                      ROW(prefersResearchFirstAIBuild, "create a chat program in the current project", false),
                      ROW(looksLikeVodozevSelfWork, "fix the toolbar icon of duzive", true),
                      ROW(looksLikeVodozevSelfWork, "fix the toolbar icon", false),
                      ROW(looksLikeVodozevSelfWork, "duzive is great", false),
                      ROW(looksLikeVodozevSelfWork, "build the duzivemobile app", false),
                      ROW(looksLikeVodozevSelfWork, "the placeholder in the middle window", true)));

#undef ROW

// The remote provider and the direct-build setting are read on every call.
TEST_F(TestHomeFixture, NewAppBuildsLeaveTheTemplatesWhenAModelBuildsThem)
{
    const QString request = QStringLiteral("build a calculator app in swift");
    LocalOllamaStore::Settings::aiDirectBuild.set(false);
    EXPECT_FALSE(LocalIntentRouter::localBuildBypass(request));
    EXPECT_TRUE(LocalIntentRouter::looksLikeDirectScaffoldTask(request));

    LocalOllamaStore::Settings::aiDirectBuild.remove(); // on when never written
    EXPECT_TRUE(LocalIntentRouter::localBuildBypass(request));
    EXPECT_FALSE(LocalIntentRouter::looksLikeDirectScaffoldTask(request));
    EXPECT_FALSE(LocalIntentRouter::prefersTemplateFirstScaffold(request));

    LocalOllamaStore::Settings::aiDirectBuild.set(false);
    FrontierModelStore::Settings::enabled.set(true);
    FrontierModelStore::setApiKey(QStringLiteral("sk-test"));
    ASSERT_TRUE(FrontierModelStore::isActive());
    EXPECT_FALSE(LocalIntentRouter::localBuildBypass(request));
    EXPECT_FALSE(LocalIntentRouter::looksLikeDirectScaffoldTask(request));
    EXPECT_FALSE(LocalIntentRouter::directScaffoldEntry(QStringLiteral("build a calculator app")).has_value());
    // A fix is still no new app, whoever builds.
    EXPECT_FALSE(LocalIntentRouter::looksLikeDirectScaffoldTask(QStringLiteral("fix the calculator app")));
}

TEST(LocalIntentRouterHelpers, WordTestsAndFirstGroup)
{
    using LocalIntentRouter::containsWord;
    EXPECT_TRUE(containsWord(QStringLiteral("build a swift app"), QStringLiteral("swift")));
    EXPECT_FALSE(containsWord(QStringLiteral("build a swiftui app"), QStringLiteral("swift")));
    EXPECT_FALSE(containsWord(QStringLiteral("swift_app"), QStringLiteral("swift")));
    EXPECT_FALSE(containsWord(QStringLiteral("Swift app"), QStringLiteral("swift")));
    EXPECT_FALSE(containsWord(QStringLiteral("appé"), QStringLiteral("app")));
    EXPECT_TRUE(containsWord(QStringLiteral("c++ (app)"), QStringLiteral("app")));

    using LocalIntentRouter::firstMatch;
    EXPECT_FALSE(firstMatch(QStringLiteral("ab"), QStringLiteral("ab")).has_value());
    EXPECT_FALSE(firstMatch(QStringLiteral("(a)?b"), QStringLiteral("b")).has_value());
    EXPECT_FALSE(firstMatch(QStringLiteral("(unclosed"), QStringLiteral("unclosed")).has_value());
    EXPECT_EQ(firstMatch(QStringLiteral("(?i)called (\\w+)"), QStringLiteral("an app CALLED Moon")),
              QStringLiteral("Moon"));
}

// The patterns are compiled once and shared: asked from several threads at once, with
// texts that match and texts that do not, each caller gets its own text's answer.
TEST(LocalIntentRouterHelpers, ThePatternsAnswerEveryThreadAlike)
{
    using LocalIntentRouter::firstMatch;
    const QString called = QStringLiteral("(?i)called (\\w+)");
    const QString address = QStringLiteral(R"((\d{1,3}(?:\.\d{1,3}){3}))");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const QString name = QStringLiteral("App%1x%2").arg(t).arg(i);
                if (firstMatch(called, QStringLiteral("an app called ") + name) != name)
                    ++wrong;
                if (firstMatch(called, QStringLiteral("an app named ") + name).has_value())
                    ++wrong;
                const QString host = QStringLiteral("10.0.%1.%2").arg(t).arg(i % 250);
                if (firstMatch(address, QStringLiteral("ssh to ") + host + QStringLiteral(" now")) != host)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(TestHomeFixture, OpenXcodeRequestsAimedAtKnownApps)
{
    using LocalIntentRouter::looksLikeOpenXcodeIntent;
    EXPECT_TRUE(looksLikeOpenXcodeIntent(QStringLiteral("open the tone generator"), QString()));
    EXPECT_FALSE(looksLikeOpenXcodeIntent(QStringLiteral("create and open the tone generator"), QString()));
    // The corrected text finds the misspelt app.
    EXPECT_FALSE(looksLikeOpenXcodeIntent(QStringLiteral("open the tomne genrator"), QStringLiteral("open the tomne genrator")));
    EXPECT_TRUE(looksLikeOpenXcodeIntent(QStringLiteral("open the tomne genrator"),
                                         LocalIntentRouter::correctText(QStringLiteral("open the tomne genrator"))));
    EXPECT_TRUE(looksLikeOpenXcodeIntent(QStringLiteral("open my notes app"), QString()));
    EXPECT_TRUE(looksLikeOpenXcodeIntent(QStringLiteral("open duzive source"), QString()));
    EXPECT_FALSE(looksLikeOpenXcodeIntent(QStringLiteral("open the notes app"), QString()));
    EXPECT_FALSE(looksLikeOpenXcodeIntent(QStringLiteral("show xcode"), QString()));
}

TEST(DirectScaffoldEntries, TableOrderAndLabels)
{
    TestHome home;
    LocalOllamaStore::Settings::aiDirectBuild.set(false);
    using LocalIntentRouter::directScaffoldEntry;
    using LocalIntentRouter::directScaffoldLabel;
    EXPECT_EQ(directScaffoldEntry(QStringLiteral("build a web browser"))->name, QStringLiteral("RovevovovareRurEvirori"));
    EXPECT_EQ(directScaffoldLabel(QStringLiteral("make a business calculator")), QStringLiteral("Business Calculator"));
    const auto advanced = directScaffoldEntry(QStringLiteral("make a scientific calculator"));
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->name, QStringLiteral("AdvancedCalculator"));
    EXPECT_EQ(advanced->display, QStringLiteral("Advanced Calculator"));
    EXPECT_EQ(advanced->summary, QStringLiteral("Building AdvancedCalculator…"));
    EXPECT_EQ(directScaffoldLabel(QStringLiteral("create a servo sketch for arduino")), QStringLiteral("Servo Sketch"));
    EXPECT_EQ(directScaffoldLabel(QStringLiteral("modify the web browser")), QStringLiteral("Xcode project"));
    EXPECT_EQ(directScaffoldLabel(QStringLiteral("hello")), QStringLiteral("Xcode project"));
}

TEST(BuildRequestKeywordsInRules, SecurityKeywordsPickTheSecurityApp)
{
    TestHome home;
    LocalOllamaStore::Settings::aiDirectBuild.set(false);
    EXPECT_EQ(LocalIntentRouter::directScaffoldLabel(QStringLiteral("create an antivirus suite")),
              QStringLiteral("Internet Security"));
    // A feature for the browser project is no new security app.
    EXPECT_FALSE(LocalIntentRouter::directScaffoldEntry(QStringLiteral("create an antivirus tab in the browser")));
}

} // namespace
