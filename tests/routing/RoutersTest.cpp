/*
 * Checks how the text of a prompt, or the name of a phase, is turned into an intent, an agent
 * mode, a model profile or a list of presets. The routers are called through static functions, so
 * no test builds a router or carries state from one call to the next. The longer tests walk a
 * table of inputs and expected results and trace the current row, so a failure names its row and
 * the remaining rows still run. Profiles are compared by id, which works only if a preset has the
 * same id each time it is made.
 */
#include "services/routing/AllModelsOrchestrator.h"
#include "services/routing/AutoModeRouter.h"
#include "services/routing/MaxModeModelRouter.h"
#include "support/TestHome.h"

namespace {

class RoutersTest : public TestHomeFixture {};

// Pads the text with the letter a up to an exact length, so a length limit can be tested without
// adding a keyword by accident. A start that is already long enough comes back unchanged.
QString lettersOfLength(const char* start, int length)
{
    QString text = QString::fromUtf8(start);
    while (text.size() < length)
        text += QLatin1Char('a');
    return text;
}

} // namespace

TEST_F(RoutersTest, ImageIntentNeedsAWholePictureWordAndNoBuildOrRecorder)
{
    struct Case {
        const char* prompt;
        bool image;
    };
    // Capital letters do not matter ("Selfie"), and punctuation may end the word ("image."). The
    // viewer and recorder rows do hold a picture word, so they show that the other words in the
    // prompt overrule it.
    const Case cases[] = {
        {"Draw a cat on the beach", true},
        {"a Selfie with a hat", true},
        {"withdraw money from the bank", false}, // "draw" inside a longer word
        {"the pictures of last year", false},   // "picture" followed by a letter
        {"image.", true},
        {"build an image viewer app in xcode", false}, // a build request
        {"voice recorder with a portrait layout", false},
        {"tell me a joke", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        EXPECT_EQ(AutoModeRouter::isImageIntent(QString::fromUtf8(c.prompt)), c.image);
    }
}

TEST_F(RoutersTest, AgentModeChoice)
{
    struct Case {
        const char* prompt;
        AgentMode current;
        bool autoEnabled;
        AgentMode expected;
    };
    // The rows follow the order of precedence: the switch, then questions, then edits, then
    // pictures and code. Where a rule should decide, the current mode differs from the expected
    // one, so a router that just returned the current mode would fail. The last two rows use one
    // prompt with both modes to show that it is kept.
    const Case cases[] = {
        // Off: whatever the prompt says.
        {"please draw a lighthouse at dusk for me", AgentMode::fast, false, AgentMode::fast},
        {"what is the weather", AgentMode::max, false, AgentMode::max},
        // A question stays fast even when it names code.
        {"what is a swift app?", AgentMode::max, true, AgentMode::fast},
        // An edit of an existing project is fast.
        {"add a dark mode to the same project", AgentMode::max, true, AgentMode::fast},
        // Pictures and code need max.
        {"please draw a lighthouse at dusk for me", AgentMode::fast, true, AgentMode::max},
        {"please write python code that sorts my photos by date", AgentMode::fast, true, AgentMode::max},
        // Neither: the current mode.
        {"translate the following paragraph into german for my aunt in berlin please", AgentMode::fast, true,
         AgentMode::fast},
        {"translate the following paragraph into german for my aunt in berlin please", AgentMode::max, true,
         AgentMode::max},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        EXPECT_EQ(AutoModeRouter::agentMode(QString::fromUtf8(c.prompt), c.current, c.autoEnabled), c.expected);
    }
}

TEST_F(RoutersTest, CodingIntentMatchesInsideWords)
{
    EXPECT_TRUE(AutoModeRouter::isCodingIntent("happy")); // "app"
    EXPECT_TRUE(AutoModeRouter::isCodingIntent("classic film"));
    EXPECT_FALSE(AutoModeRouter::isCodingIntent("tell me a story"));
}

TEST_F(RoutersTest, MaxModeProfileTakesTheFirstPresetTheListHolds)
{
    const ModelProfile composer = ModelProfile::composerFast();
    const ModelProfile opus = ModelProfile::opus48();
    const ModelProfile fable = ModelProfile::fable5();
    ModelProfile fallback = ModelProfile::gpt55();
    fallback.name = QStringLiteral("Fallback");
    const QList<ModelProfile> all = ModelProfile::allPresets();
    const QList<ModelProfile> noComposer{opus, fable};
    const QList<ModelProfile> neither{fable};
    const QList<ModelProfile> none;

    const QString planShort = QStringLiteral("make a plan for my week");
    const QString long121 = lettersOfLength("tell me about it ", 121);
    // Differs from the longer prompt by one letter only, so a different result can come only from
    // the length.
    const QString long120 = long121.left(120);
    const QString longBuild = lettersOfLength("please build it ", 200);

    struct Case {
        const char* label;
        QString prompt;
        QList<ModelProfile> profiles;
        QUuid expected;
    };
    // Composer wins whenever it is listed, except for the short plan, which asks for fable. Opus
    // is second choice only for long prompts: without composer, 121 characters give opus but 120
    // give the fallback. A short build request also skips opus, while the 200-character one takes
    // it. When no wanted preset is listed the fallback is returned, even if the list holds other
    // profiles.
    const Case cases[] = {
        {"direct scaffold", "build a web browser", all, composer.id},
        {"direct scaffold, no composer", "build a web browser", noComposer, fallback.id},
        {"short plan", planShort, all, fable.id},
        {"short plan, no fable", planShort, noComposer.mid(0, 1), fallback.id},
        {"121 characters", long121, all, composer.id},
        {"121 characters, no composer", long121, noComposer, opus.id},
        {"121 characters, neither", long121, neither, fallback.id},
        {"120 characters", long120, all, composer.id},
        {"120 characters, no composer", long120, noComposer, fallback.id},
        {"long build", longBuild, noComposer, opus.id},
        {"long build, none", longBuild, none, fallback.id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MaxModeModelRouter::llmProfile(c.prompt, c.profiles, fallback).id, c.expected);
    }
}

TEST_F(RoutersTest, ProgrammingTaskKeywords)
{
    // Mixed case must still match.
    EXPECT_TRUE(AllModelsOrchestrator::isProgrammingTask("BuILD me something"));
    EXPECT_TRUE(AllModelsOrchestrator::isProgrammingTask("encode this text")); // "code" inside a word
    EXPECT_FALSE(AllModelsOrchestrator::isProgrammingTask("write a poem about the sea"));
}

TEST_F(RoutersTest, PresetsPerPhase)
{
    const QUuid composer = ModelProfile::composerFast().id;
    const QUuid opus = ModelProfile::opus48().id;
    const QUuid sonnet = ModelProfile::sonnet46().id;
    const QUuid codex = ModelProfile::codex53().id;
    const QUuid fable = ModelProfile::fable5().id;
    const QUuid gpt = ModelProfile::gpt55().id;
    struct Case {
        const char* phase;
        QList<QUuid> expected;
    };
    // The order inside each list is part of the check, since list equality compares position by
    // position. Phase names are case-sensitive: "Tests" has a list of its own, while "tests" gets
    // the same default as an empty name.
    const Case cases[] = {
        {"Config", {composer, codex, sonnet}},   {"Integrate", {opus, sonnet, composer}},
        {"UI", {sonnet, composer, codex}},       {"Resources", {composer, codex}},
        {"Deploy", {codex, composer, opus}},     {"Tests", {fable, gpt, opus}},
        {"Docs", {fable, composer, gpt}},        {"tests", {composer, opus, sonnet}},
        {"", {composer, opus, sonnet}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        EXPECT_EQ(AllModelsOrchestrator::preferredPresetIDs(QString::fromUtf8(c.phase)), c.expected);
    }
}
