/*
 * Pins down how names, search queries, addresses, image paths and ssh arguments are cut out of
 * free text. The name and query tests need only strings, whereas the image and ssh tests run under
 * a temporary home because ~ is expanded to it, and the ssh test also registers a fake source of
 * host profiles. An extractor with an optional result returns nullopt when it finds nothing
 * usable, while extractNameRaw returns the fallback it was given.
 */
#include "services/understanding/LocalIntentRouter.h"

#include "services/ai/AIEndpoints.h"
#include "support/FakeSshLogin.h"
#include "support/ScopedService.h"
#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using namespace LocalIntentRouter;

TEST(ProjectNameExtraction, ToProjectName)
{
    // The filler words a and app are dropped and the misspelt genrator is put right before the
    // words are joined.
    EXPECT_EQ(toProjectName("a tone genrator app"), "ToneGenerator");
    EXPECT_EQ(toProjectName("super fast bit torrent client"), "SuperFastBit");
    EXPECT_EQ(toProjectName("build my app"), "buildmyapp"); // only stop words: no length limit either
    EXPECT_EQ(toProjectName("!!!"), "");
    // Length limits the name before the three-word limit does: 15 + 13 letters are kept as 28,
    // while the third word would make 40.
    EXPECT_EQ(toProjectName("extraordinarily comprehensive astronomical"), "ExtraordinarilyComprehensive");
}

TEST(ProjectNameExtraction, ExtractNameRaw)
{
    struct Case {
        const char* prompt;
        const char* expected;
    };
    // "zip" has three letters and falls back, while "zips" has four and counts as a name. "for
    // kids" is cut from the timer, and "habit streak tracker widget", with no verb or "called" to
    // go by, keeps its last two words.
    const Case cases[] = {
        {"make an app called Pocket Ledger.", "PocketLedger"},
        {"I need antivirus", "InternetSecurity"},
        {"open the business cal", "BusinessCal"},
        {"open the business calculator", "BusinessCalculator"},
        {"create a timer for kids", "Timer"},
        {"create a new app", "newapp"},
        {"please open it", "FALLBACK"},
        {"zip", "FALLBACK"},
        {"zips", "Zips"},
        {"habit streak tracker widget", "TrackerWidget"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extractNameRaw(QString::fromUtf8(c.prompt), "FALLBACK"), c.expected) << c.prompt;
}

TEST(ProjectNameExtraction, NormalizedNamesAndOpenQueries)
{
    EXPECT_EQ(normalizedProjectName("Master project: Tone generator app\nYOUR ROLE: build the UI", "x"), "ToneGenerator");
    // Text made up only of a worker's instructions gives MyApp; the passed fallback is for blank
    // text, as in the next line.
    EXPECT_EQ(normalizedProjectName("YOUR TASK: something", "x"), "MyApp");
    EXPECT_EQ(normalizedProjectName("  \n", "fallback"), "fallback");
    EXPECT_EQ(normalizedProjectName("a weather dashboard WORKER 3 of 5", "x"), "WeatherDashboard");

    EXPECT_EQ(extractOpenProjectQuery("open my swift app pocket ledger in xcode", "open my swift app pocket ledger in xcode"),
              "pocket ledger");
    EXPECT_EQ(extractOpenProjectQuery("open xcode for the tone thing", "open xcode for the tone thing"), "tone generator");
    EXPECT_EQ(cleanOpenProjectQuery("ledger app now"), "ledger app");
    // The ending app is tried once, before now: here both go in turn, but in "ledger app now" app
    // is not yet last when tried, so it stays.
    EXPECT_EQ(cleanOpenProjectQuery("ledger now app"), "ledger");
    EXPECT_EQ(extractOpenProjectQueryFromOpenIntent("switch to the ledger project", "switch to the ledger project"),
              "ledger");
    EXPECT_EQ(extractOpenProjectQueryFromOpenIntent("open x with the tone gen", "open x with the tone gen"),
              "x with the tone gen");
    EXPECT_EQ(extractOpenProjectQueryFromOpenIntent("open x", "open x"), "openx"); // the slug of the words left

    EXPECT_EQ(extractImagePrompt("can you please make me a red fox"), "a red fox");
    EXPECT_EQ(extractImagePrompt("generate cat"), "beautiful portrait, cinematic lighting, detailed");
}

TEST(RequestArguments, UrlsDomainsAndImages)
{
    EXPECT_EQ(extractURL("see (https://example.com/docs)."), "https://example.com/docs");
    EXPECT_EQ(extractURL("HTTPS://EXAMPLE.COM"), std::nullopt);
    EXPECT_EQ(extractURL("browse the site example.org"), "https://example.org");
    EXPECT_EQ(extractURL("go  to example.org"), std::nullopt);
    EXPECT_EQ(extractURL("open httpbin.org"), "httpbin.org");
    EXPECT_EQ(extractBareDomain("fix main.py now"), "https://main.py");
    EXPECT_EQ(extractBareDomain("look at Example.com/a/b, then"), "https://example.com/a/b");
    EXPECT_EQ(extractBareDomain("nothing here"), std::nullopt);
}

TEST_F(TestHomeFixture, ImagePathsKeepTheirForm)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(extractImagePath("describe ~/Pictures/cat.PNG"), std::nullopt);
    EXPECT_EQ(extractImagePath("describe ~/Pictures/cat.png"), home + "/Pictures/cat.png");
    // Desktop without a leading ~ counts as the one in the home folder, but a full path such as
    // /tmp/Documents/x.jpg is left alone although it contains a similar folder.
    EXPECT_EQ(extractImagePath("look at Desktop/shot.png please"), home + "/Desktop/shot.png");
    EXPECT_EQ(extractImagePath("look at ~/Desktop/shot.png"), home + "/Desktop/shot.png");
    EXPECT_EQ(extractImagePath("read /tmp/Documents/x.jpg"), "/tmp/Documents/x.jpg");
    EXPECT_EQ(extractImagePath("open /Users/me/My Pics/cat.png"), "/cat.png");
}

class ParseSSHTest : public TestHomeFixture {
protected:
    // Declared before registeredSsh, whose initialiser reads it. The test keeps this pointer so
    // that a profile added midway is seen by the parser.
    std::shared_ptr<FakeSshLogin> ssh = std::make_shared<FakeSshLogin>();
    ScopedService<SshLogin> registeredSsh{ssh};
};

TEST_F(ParseSSHTest, HostUserCommandAndProfile)
{
    EXPECT_EQ(parseSSH("run uptime somewhere"), std::nullopt);

    auto args = parseSSH("ssh to 999.1.1.1 as root and run 'uptime -p'");
    ASSERT_TRUE(args);
    // The whole map is compared, so without a host profile no identity_file key may appear.
    EXPECT_EQ(*args, (QVariantMap{{"host", "999.1.1.1"}, {"user", "root"}, {"command", "uptime -p"}}));
    // No command word: the probe; "it was fine" reads as a user.
    EXPECT_EQ(parseSSH("10.0.0.2, it was fine")->value("command"), "echo vodozev-ok");
    EXPECT_EQ(parseSSH("10.0.0.2, it was fine")->value("user"), "fine");
    // "rerun" ends in "run": the command is what follows.
    EXPECT_EQ(parseSSH("on 10.0.0.2 rerun \"df -h\"")->value("command"), "df -h");
    // Only the command the user named runs remotely: a quoted one whatever follows it, a
    // bare command line; a wish in words is the model's to read.
    struct CommandCase {
        const char* request;
        std::optional<QString> command; // none: no plan, the model takes the request
    };
    // In these rows a request containing run, execute or command yields a command or no plan; the
    // probe is left for the one without such a word, "look around".
    const CommandCase commands[] = {
        {"ssh 10.0.0.3 and run `systemctl restart nginx` then tell me how it went", "systemctl restart nginx"},
        {"on 10.0.0.3 execute 'df -h' and summarise it", "df -h"},
        {"ssh 10.0.0.3 run sudo apt-get update && sudo apt-get upgrade -y", "sudo apt-get update && sudo apt-get upgrade -y"},
        {"ssh 10.0.0.3 and run the backup script, then tell me whether it worked", std::nullopt},
        {"ssh into 10.0.0.3 and check which command is slowing the box down", std::nullopt},
        {"ssh 10.0.0.3 and run ''", std::nullopt},
        {"ssh 10.0.0.3 and look around", "echo vodozev-ok"},
    };
    for (const CommandCase& c : commands) {
        const auto parsed = parseSSH(QString::fromUtf8(c.request));
        // EXPECT_EQ does not stop the test, so an absent plan is shown as a text and not
        // dereferenced.
        if (c.command)
            EXPECT_EQ(parsed ? parsed->value("command").toString() : QString("(no plan)"), *c.command) << c.request;
        else
            EXPECT_EQ(parsed, std::nullopt) << c.request;
    }

    // The vendor cloud's name stands for the inference host on the local network.
    EXPECT_EQ(parseSSH("check the box at chat." + AIClient::publicChatHost().section('.', 1))->value("host"),
              AIClient::lanHostAddress());

    // A host profile supplies the user and the key; a written user wins.
    ssh->profiles.insert("10.0.0.9", {"deploy", "~/.ssh/id_key"});
    args = parseSSH("10.0.0.9 run ls");
    // The profile stores its key path with ~, which must be expanded in the result.
    EXPECT_EQ(*args, (QVariantMap{{"host", "10.0.0.9"}, {"user", "deploy"}, {"command", "ls"},
                                  {"identity_file", QDir::homePath() + "/.ssh/id_key"}}));
    EXPECT_EQ(parseSSH("10.0.0.9 as admin run ls")->value("user"), "admin");
    // A user that ssh would read as an option is never passed on, not even replaced.
    args = parseSSH("10.0.0.9 as -oProxyCommand=evil run ls");
    EXPECT_EQ(args->value("user"), "");
    EXPECT_EQ(args->value("host"), "10.0.0.9");
}

} // namespace
