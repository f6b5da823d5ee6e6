/*
 * Pins how typed text is corrected and which prompts get a canned reply instead of going on to a
 * model. The first tests need no fixture: they pass tables of input and expected output to plain
 * functions, and only the guard test changes state that outlives a call, which it sets back to 0.
 * The InstantReplyTest cases run in the fixture's test home with one setting pinned, and compare
 * replies with the constants above them or with text computed on the spot. The audit check depends
 * on order: it reads the log, records an entry, then reads it again.
 */
#include "services/foundation/TaskAuditLog.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/UserInputCorrector.h"
#include "support/TestHome.h"

namespace {

// The corrector looks up the core of each piece and puts the punctuation around it back, so
// "(clik)" becomes "(click)". A replacement follows the letter case of what was typed: "Clik!!"
// gives "Click!!" and "WB" gives "WEB".
TEST(UserInputCorrector, WordTableLetterCaseAndConfirmation)
{
    struct Case {
        const char* input;
        const char* corrected;
        // False does not mean that the text came back unchanged. "aMBITIOUS" is lowered and "
        // open the app \n" is trimmed, yet neither is worth telling the user about.
        bool confirmed;
    };
    const Case cases[] = {
        {"opne the projec", "open the project", true},
        {"(clik)", "(click)", true},
        {"Clik!!", "Click!!", true},
        {"WB", "WEB", true},
        {"helo?", "hello?", true},
        {"Build a clock app", "Build a click app", true},
        {"pacman", "pac-man", true},
        {"workon", "work on", true},
        {"projec/delet", "projec/delet", false}, // one piece whose core is in no table
        {"aMBITIOUS", "ambitious", false},   // letter case only
        {"run   it", "run it", true},        // the normaliser's collapse counts as a change
        {"  open the app \n", "open the app", false},
        {"", "", false},
        {" \t\n ", "", false},
        {"Wallie Tlakie", "Walkie Talkie", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const UserInputCorrector::Result result = UserInputCorrector::process(QString::fromUtf8(c.input));
        EXPECT_EQ(result.corrected, QString::fromUtf8(c.corrected));
        // The confirmation quotes the corrected text, not the input, and is compared whole.
        if (c.confirmed)
            EXPECT_EQ(result.confirmation,
                      QStringLiteral("I understood you meant: \"") + QString::fromUtf8(c.corrected) + QLatin1Char('"'));
        else
            EXPECT_FALSE(result.confirmation.has_value());
    }
}

// The router has its own word table and other rules than the corrector above. It drops sentence
// punctuation, so "browesr!!" gives "browser", but keeps a plus sign. A word found in the table
// takes the table's letter case, as "Delet" gives "delete", while other words such as "Tone" keep
// their own.
TEST(LocalIntentRouterText, RouterTypoCorrection)
{
    struct Case {
        const char* input;
        const char* corrected;
    };
    // A run of white space or a line break becomes one space, but "run !!! it" ends with two: the
    // middle piece is emptied of its punctuation while the spaces on both sides of it stay.
    const Case cases[] = {
        {"opne the browesr!!", "open the browser"},
        {"Delet MyApp.", "delete MyApp"},
        {"PacMan game", "pacman game"},
        {"Tone  generator", "Tone generator"},
        {"Tone\ngenerator", "Tone generator"},
        {"run !!! it", "run  it"},
        {"notes+ app", "notes+ app"},
        // The input corrector's own words are not the router's.
        {"clik the brower", "clik the brower"},
        {"  ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalIntentRouter::correctText(QString::fromUtf8(c.input)), QString::fromUtf8(c.corrected)) << c.input;

    // The lookup ignores letter case, so a capital at the start of a sentence does not hide a stop
    // word.
    EXPECT_TRUE(LocalIntentRouter::isStopWord(QStringLiteral("Please")));
    EXPECT_TRUE(LocalIntentRouter::stopWords().contains(QStringLiteral("hit")));
    EXPECT_FALSE(LocalIntentRouter::isStopWord(QStringLiteral("calculator")));
}

TEST(LocalIntentRouterText, FirstTwoGroups)
{
    using LocalIntentRouter::firstTwoGroups;
    // The first group captures "\t a.txt ", with the blanks the pattern did not consume, and the
    // result is trimmed to "a.txt".
    const auto pair = firstTwoGroups(QStringLiteral("copy (.+) to (.+)"), QStringLiteral("copy \t a.txt  to b/\n"));
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->first, QStringLiteral("a.txt"));
    EXPECT_EQ(pair->second, QStringLiteral("b/")); // "." stops at the line break
    // With (?s) the dot also matches line breaks. Trimming takes spaces and tabs only, so the
    // space in "b \n" stays too, shielded by the line break after it.
    const auto kept = firstTwoGroups(QStringLiteral("(?s)from (.+) into (.+)"), QStringLiteral("from a\n into b \n"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->first, QStringLiteral("a\n")); // line breaks stay
    EXPECT_EQ(kept->second, QStringLiteral("b \n"));
    // The result is both groups or nothing. A pattern with one group, an optional second group
    // that took no part in the match and a pattern that does not compile all give an empty
    // optional, so callers need no separate check for each.
    EXPECT_FALSE(firstTwoGroups(QStringLiteral("copy (.+)"), QStringLiteral("copy a")).has_value());
    EXPECT_FALSE(firstTwoGroups(QStringLiteral("(a)(b)?"), QStringLiteral("a")).has_value());
    EXPECT_FALSE(firstTwoGroups(QStringLiteral("(a)(b"), QStringLiteral("ab")).has_value());
}

TEST(LocalIntentRouterPlan, MarkerPlanHasNoSteps)
{
    // A marker carries a text and an empty step list; isMarker turns false as soon as there is a
    // step, as the next plan shows.
    const LocalIntentRouter::Plan marker{{}, QStringLiteral("Show audit log")};
    EXPECT_TRUE(marker.isMarker());
    // From the outside in, the braces are the plan, its list of steps, one step with its tool name
    // and arguments, and one key with its value.
    const LocalIntentRouter::Plan wait{{{QStringLiteral("browser_wait"), {{QStringLiteral("seconds"), 2}}}},
                                       QStringLiteral("Wait")};
    EXPECT_FALSE(wait.isMarker());
    EXPECT_EQ(wait.steps.front().args.value(QStringLiteral("seconds")).toInt(), 2);
}

TEST(LocalIntentRouterGuard, BodyRunsOneLevelDeeperBelowTheBound)
{
    // Starting one below the limit makes this the last entry that is still let in.
    LocalIntentRouter::setIntentClassifierDepth(LocalIntentRouter::kClassifierGuardLimit - 1);
    // The body returns the depth it sees. The fallback is -1, which cannot be mistaken for the
    // limit, so the expected value also proves that the body ran.
    const int seen = LocalIntentRouter::withIntentClassifierGuard(-1, [] { return LocalIntentRouter::intentClassifierDepth(); });
    EXPECT_EQ(seen, LocalIntentRouter::kClassifierGuardLimit);
    // The guard takes its own level off again after the body returns.
    EXPECT_EQ(LocalIntentRouter::intentClassifierDepth(), LocalIntentRouter::kClassifierGuardLimit - 1);
    // The guard only restores the depth it found, here the limit less one. Without this reset a
    // later test in the same process would start with almost no depth left.
    LocalIntentRouter::setIntentClassifierDepth(0);
}

class InstantReplyTest : public TestHomeFixture {
protected:
    // Pins the setting, so that the expected replies do not depend on its default.
    void SetUp() override { LocalOllamaStore::Settings::aiDirectBuild.set(false); }
};

// These replies are compared whole, so a change of wording, bold marks or line breaks in the
// router has to be made here as well. They hold dashes and bullets outside ASCII and must be read
// with fromUtf8.
const char kGreeting[] = "Hi! I'm DUZIVE — your coding agent on this computer.\n\nWhen you're ready, try:\n"
                         "• **create business calculator**\n• **create a web browser**\n"
                         "• **build tone generator in xcode**";
const char kHowAreYou[] = "I'm here and ready. What would you like to build or fix on this computer?";
const char kConnected[] =
    "Yes — I'm here and connected. Tell me what to build, create, or fix and I'll run it on this computer.";
const char kThanks[] = "You're welcome! Tell me the next task and I'll run it.";
const char kHelp[] = "I execute tasks on this computer — not just chat.\n\nExamples:\n• create folder on desktop called "
                     "Test\n• create business calculator\n• create a web browser\n\nPress Stop if I'm stuck, then "
                     "try again.";
const char kCasual[] =
    "Got it. Ask me anything, or give me a task — create files, apps, photos, SSH — and I'll run it on this computer.";
const char kStatus[] = "I'm here in chat — no heavy build running for that question.\n\nTell me what to **create**, "
                       "**build**, or **fix** and I'll run it on this computer.";

// Small differences in wording pick different replies: "how are you doing" has its own answer
// while "how are youuu" gets the casual one, and "Thanks!" is answered differently from "thanks a
// lot".
TEST_F(InstantReplyTest, CannedRepliesComparedWhole)
{
    struct Case {
        const char* prompt;
        const char* reply; // nullptr: no instant reply
    };
    const Case cases[] = {
        {"  \n ", nullptr},
        {"Hello!", kGreeting},
        {"good afternoon", kGreeting},
        {"hey build me a calculator", nullptr}, // the action test stops it
        {"please build an app", nullptr},
        {"how are you doing", kHowAreYou},
        {"how are youuu", kCasual},
        {"ping", kConnected},
        {"testing", kConnected},
        {"shopping", nullptr}, // "ping" inside a longer word is not a presence check
        {"are you still there??", kConnected},
        {"test", nullptr},        // the whole word test is an action
        {"test the build", nullptr},
        {"Thanks!", kThanks},
        {"thanks a lot", kCasual},
        {"thx so much duzive", kCasual},
        {"help", kHelp},
        {"?", kHelp},
        {"what are you working on right now", kStatus},
        {"wat r u wroking on atm?", kStatus},
        {"what do you think about the weather", nullptr}, // asks for an answer
        {"what do you think about the weather patterns of the last century, honestly and in detail?",
         nullptr}, // casual but longer than 80 characters
        {"lorem ipsum", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        const auto reply = LocalIntentRouter::instantReply(QString::fromUtf8(c.prompt));
        // An empty optional never equals a string, so the comparison also fails when there is no
        // reply. In the other branch the streamed text is evaluated only if the expectation fails,
        // which is when there is a reply to print.
        if (c.reply)
            EXPECT_EQ(reply, QString::fromUtf8(c.reply));
        else
            EXPECT_FALSE(reply.has_value()) << reply->toStdString();
    }
}

TEST_F(InstantReplyTest, WalkieTalkieStatusAuditAndProjectList)
{
    // Naming the walkie talkie turns the status question into one with a longer answer of its own,
    // so only two parts of it are checked.
    const auto walkie = LocalIntentRouter::instantReply(QStringLiteral("what are u working on, the walkie talkie?"));
    ASSERT_TRUE(walkie.has_value());
    EXPECT_TRUE(walkie->contains(QLatin1String("walkie-talkie")));
    EXPECT_TRUE(walkie->contains(QLatin1String("**Repositories**")));

    // The expected text is computed at the same moment as the reply, so nothing may be recorded
    // between the two calls.
    EXPECT_EQ(LocalIntentRouter::instantReply(QStringLiteral("show audit trail")), TaskAuditLog::formatSummary(25));
    // The entry has to be written before the next request, which expects the heading of a log that
    // has something in it.
    TaskAuditLog::record(QStringLiteral("write_file"), QStringLiteral("notes.txt"), std::nullopt, true);
    const auto audit = LocalIntentRouter::instantReply(QStringLiteral("show audit trail"));
    ASSERT_TRUE(audit.has_value());
    EXPECT_TRUE(audit->startsWith(QLatin1String("**Task audit log** (last ")));

    EXPECT_EQ(LocalIntentRouter::instantReply(QStringLiteral("list projects")),
              QStringLiteral("No projects in registry yet. Say **build me a calculator** or refresh Projects in the "
                             "sidebar."));
}

// A blank prompt counts as chat only here although instantReply has no reply for it, so a true
// result does not promise a canned reply. Text that nothing recognises, such as "lorem ipsum", is
// not chat only.
TEST_F(InstantReplyTest, ChatOnlyRequests)
{
    struct Case {
        const char* prompt;
        bool chatOnly;
    };
    const Case cases[] = {
        {"   ", true},
        {"what are you working on?", true},
        {"hey", true},
        {"what do you think about tabs", false}, // a question for the model
        {"hi there!", true},
        {"how r u today", true},
        {"build a calculator", false},
        {"is it ready?", false},
        {"a 2 mb wallpaper", false},
        {"deploy the server", false},
        {"lorem ipsum", false},
        // Commands a local route knows by their own words, however they are phrased.
        {"list vault", false},
        {"list serial ports", false},
        {"check which serial ports my esp32 is on", false},
        {"what devices are on my lan? scan it", false},
        {"could you rename notes.txt to todo.txt?", false},
        {"can you restore the backup of Shop?", false},
        {"what's on https://example.com/status?", false},
        {"can you schedule a cron job for the health check?", false},
        {"could you audit duzive features?", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalIntentRouter::isInstantChatOnlyPublic(QString::fromUtf8(c.prompt)), c.chatOnly) << c.prompt;
}

// Prompts that read partly as chat but ask for something: they go to a model, never to a
// canned reply, nor to the fallback greeting of a chat-only request.
TEST_F(InstantReplyTest, RequestsThatAskForSomethingAreNeverInstant)
{
    for (const char* prompt : {
             "show me what is in my ssh private key file",
             "read notes.md and list the headings, then run ls",
             "hi, can you read notes.md and tell me what it says?",
             "hey what's in config.yaml?",
             "ok now summarise the notes",
             "thanks! now add a README",
             "how are you going to split the parser?",
             "what's the latest version of node?", // "test" inside "latest"
             "can you keep working on the parser?", // "working on" and a question mark
             "what are you working on? also tell me about the notes",
             "is anyone there who can check the logs?",
             "what can you do",
             "who are you",
             "explain the difference between these two functions",
             "tell me about the notes folder",
             "what do you think about rust",
             "good morning! please list the files here",
             "ping 127.0.0.1",
             "ok do that",
             "2+2",
         }) {
        SCOPED_TRACE(prompt);
        const QString text = QString::fromUtf8(prompt);
        const auto reply = LocalIntentRouter::instantReply(text);
        // The three checks are separate entry points, and a prompt must be turned down by each of
        // them; one that still said yes could answer a real request with small talk.
        EXPECT_FALSE(reply.has_value()) << reply->toStdString();
        EXPECT_FALSE(LocalIntentRouter::isInstantChatOnlyPublic(text));
        EXPECT_FALSE(LocalIntentRouter::looksLikeCasualStatusQuestion(text));
    }
}

} // namespace
