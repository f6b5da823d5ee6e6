#include "services/understanding/LocalIntentRouterPlanner.h"

#include "services/foundation/StudioLog.h"

#include "LocalPlannerFixture.h"

#include <QUrl>
#include <QUuid>

namespace {

using LocalIntentRouter::plan;

class LocalPlannerChainTest : public LocalPlannerFixture {
protected:
    // The plan's summary, or "no plan".
    static std::string summaryOf(const QString& request, const QList<ChatAttachment>& attachments = {},
                                 bool codeFix = false)
    {
        const auto p = plan(request, "", attachments, codeFix);
        return p ? p->summary.toStdString() : std::string("no plan");
    }
    // The "Intent route: " lines written while `request` was planned.
    static QStringList routeLinesOf(const QString& request, const QString& projectRoot = {})
    {
        const QList<StudioLogEntry> before = StudioLog::entries();
        plan(request, projectRoot);
        QStringList lines;
        for (const StudioLogEntry& entry : StudioLog::entries()) {
            if (before.contains(entry))
                break;
            if (entry.message.startsWith("Intent route: "))
                lines.prepend(entry.message);
        }
        return lines;
    }
    static ChatAttachment attachment(const QString& path, bool isDirectory = false)
    {
        return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), isDirectory};
    }
};

// The settings self-test asks for this exact request and shows the summary.
TEST_F(LocalPlannerChainTest, SelfTestRequestCreatesTheDesktopFolder)
{
    EXPECT_EQ(json(plan("  create folder on my desktop called SettingsTest \n", "")),
              expected(R"J({"steps":[["create_directory",{"path":"~/Desktop/SettingsTest"}]],
             "summary":"Create Desktop folder SettingsTest"})J"));
}

// A request two steps could take goes to the one earlier in the chain; some steps end
// the chain without a plan so the model takes the request, however well a later step
// would fit.
TEST_F(LocalPlannerChainTest, FirstStepThatAnswersWins)
{
    struct Row {
        const char* request;
        const char* summary;
    };
    const Row rows[] = {
        {"show the task log and the vault entries", "Show audit log"},                // audit log before vault list
        {"list vault entries, my password is hunter2", "List project vault"},         // vault list before credential
        {"ssh to 10.0.0.5 as pi with password hunter2", "Save credential to vault"},  // credential before SSH
        {"restore from backup", "Restore backup for FromBackup"},                     // restore before backup
        {"improve duzive source and deploy duzive", "Open DUZIVE sandbox for self-improvement"},
        {"scan the network and crawl it", "Scan local network for devices"},          // scan before spider
        {"make an arduino sketch", "Create servo test sketch Arduino"},               // "arduino" holds "ino"
        {"fix the website at https://example.com", "Open https://example.com"},       // address before repair
        {"describe ~/Desktop/anim.gif at https://example.com", "Open https://example.com"},
        // Ends of the chain without a plan.
        {"list projects and show the audit log", "no plan"},
        {"   \n", "no plan"},
        {"scaffold a python server", "no plan"},                   // research first, before the server template
        {"open the tone gen", "Open Tone Generator in Xcode"},
        {"open the tone gen and add a reverb knob", "no plan"},    // an edit goes to the model
        {"create notes.html", "Create notes.html"},
        {"update the tone generator and create notes.html", "no plan"},
        // Nothing fits.
        {"create a python file", "no plan"},
        {"what a lovely sshd config", "no plan"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(summaryOf(row.request), row.summary);
    }
}

TEST_F(LocalPlannerChainTest, RouteLinesOfTheStepsThatLogThem)
{
    EXPECT_EQ(routeLinesOf("scaffold a python server"),
              QStringList{"Intent route: researchFirst.skipLocalPlan — scaffold a python server"});
    EXPECT_EQ(routeLinesOf("scan my network"), QStringList{});
    const QString tone = projects + "/ToneGenerator";
    ASSERT_TRUE(writeTestFile(tone + "/project.yml", "name: ToneGenerator"));
    ASSERT_TRUE(QDir().mkpath(tone + "/ToneGenerator.xcodeproj"));
    EXPECT_EQ(routeLinesOf("debug build", tone), QStringList{"Intent route: debugBuild — debug build"});
    // A run is tagged with the last word of its plan's summary: a run in Xcode says so,
    // not the project's name.
    EXPECT_EQ(routeLinesOf("run it", tone), QStringList{"Intent route: runIt.Xcode — run it"});
    EXPECT_EQ(routeLinesOf("launch it", tone), QStringList{"Intent route: runIt.ToneGenerator — launch it"});
    // The preview is the first 120 characters of the trimmed request.
    const QString longRequest = "scaffold a python server " + QString(200, u'x');
    EXPECT_EQ(routeLinesOf("  " + longRequest),
              QStringList{"Intent route: researchFirst.skipLocalPlan — " + longRequest.left(120)});
}

// An image request is answered by the image step alone: the analysis step after it is
// never reached, whatever the picture builder answers.
TEST_F(LocalPlannerChainTest, ImageRequestEndsAtTheImageStep)
{
    EXPECT_EQ(routeLinesOf("describe ~/Desktop/shot.png"),
              QStringList{"Intent route: imageCreate — describe ~/Desktop/shot.png"});
    EXPECT_NE(summaryOf("describe ~/Desktop/shot.png"), "Analyze image with Gemini Vision");
    EXPECT_EQ(summaryOf("describe ~/Desktop/anim.gif"), "Analyze image with Gemini Vision");
}

// A short or vague request with a picture attached, or a code fix read from the
// screenshots, goes to the model; a folder named like a picture is no picture.
TEST_F(LocalPlannerChainTest, AttachmentsThatHandTheRequestToTheModel)
{
    const ChatAttachment shot = attachment(testHome.path("shot.PNG"));
    const ChatAttachment shotsFolder = attachment(testHome.path("shots.png"), true);
    const ChatAttachment notes = attachment(testHome.path("notes.txt"));
    const std::string scan = "Scan local network for devices";
    const QString shortRequest = "scan my network";
    const QString longRequest = "please scan my home network for the esp32 boards";
    EXPECT_EQ(summaryOf(shortRequest), scan);
    EXPECT_EQ(summaryOf(shortRequest, {notes, shot}), "no plan");
    EXPECT_EQ(summaryOf(shortRequest, {shotsFolder, notes}), scan);
    EXPECT_EQ(summaryOf(longRequest, {shot}), scan);
    EXPECT_EQ(summaryOf(longRequest, {}, true), "no plan");
}

// The route line shows the start of the request, but never a secret written in it.
TEST_F(LocalPlannerChainTest, RouteLineHoldsNoSecret)
{
    const QStringList lines = routeLinesOf("draw a picture of a sunset, password: hunter2secret");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Intent route: imageCreate — draw a picture of a sunset, ")) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains("hunter2secret")) << lines[0].toStdString();
}

} // namespace
