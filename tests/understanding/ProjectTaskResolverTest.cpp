/*
 * Checks how chat sentences are matched to projects: deleting, switching, referring to another
 * one, debugging, listing and creating. SetUp writes three sample projects, and a fake chat
 * directory is registered as the service that supplies chat folders. Each test passes in sentences
 * and compares the folder, name or plan that comes back, with std::nullopt for a sentence that is
 * no such request or names nothing known. Some tests add files or chat folders halfway, so the
 * same call can give another answer further down.
 */
#include "services/understanding/ProjectChatRouter.h"
#include "services/understanding/ProjectTaskResolver.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/ScaffoldedProject.h"
#include "services/understanding/LocalIntentRouter.h"
#include "support/FakeChatDirectory.h"
#include "support/InstalledStudioFixture.h"
#include "support/ScopedService.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// An installed studio whose Projects folder holds a few sample projects.
class ProjectRequestsTest : public InstalledStudioFixture {
protected:
    // All three samples exist before each test, so "not found" in a test means that the sentence
    // did not match and not that the disk was empty.
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        calculator = sample("BusinessCalculator");
        browser = sample("RovevovovareRurEvirori");
        tone = sample("ToneGenerator");
    }
    // Writes a project.yml and nothing else. The samples have no .xcodeproj folder, which
    // PathResolvers relies on.
    QString sample(const QString& name)
    {
        EXPECT_TRUE(writeTestFile(projects + "/" + name + "/project.yml", "name: " + name.toUtf8()));
        return projects + "/" + name;
    }

    QString calculator, browser, tone;
    // Declared before registeredChats because members are initialised in this order and the
    // registration needs the pointer. The tests keep filling this same object after it is
    // registered.
    std::shared_ptr<FakeChatDirectory> chats = std::make_shared<FakeChatDirectory>();
    ScopedService<ChatDirectory> registeredChats{chats};
};

using ProjectTaskResolver::DeleteIntent;

TEST_F(ProjectRequestsTest, DeleteIntents)
{
    using ProjectTaskResolver::deleteIntent;
    // An intent is the folder plus the project name; the spaced, lower-case words still find
    // BusinessCalculator.
    EXPECT_EQ(deleteIntent("delete the business calculator app"), (DeleteIntent{calculator, "BusinessCalculator"}));
    // Words around the request, such as "please", "my" and "now", do not get in the way.
    EXPECT_EQ(deleteIntent("please remove my tone generator now"), (DeleteIntent{tone, "ToneGenerator"}));
    EXPECT_EQ(deleteIntent("delete file notes.txt"), std::nullopt);               // exclusion
    EXPECT_EQ(deleteIntent("delete both calculator and browser"), std::nullopt);  // a list
    EXPECT_EQ(deleteIntent("delete the peach app"), std::nullopt);                // "peach" holds "each"
    EXPECT_EQ(deleteIntent("delete the recipe organizer project"), std::nullopt); // no such project, no other
    // The trigger only inside other words: no delete request at all.
    EXPECT_FALSE(ProjectTaskResolver::looksLikeDeleteProject("the remover tool is a good removed feature"));
    // Names a known project but asks for no deletion.
    EXPECT_FALSE(ProjectTaskResolver::looksLikeDeleteProject("what does the calculator do"));

    // Both "&" and "and" split the list, and the closing word "project" is dropped. The parts are
    // still plain words here; multiDeleteIntents is what turns such parts into folders.
    EXPECT_EQ(ProjectTaskResolver::parseEachBothTargets("remove each calculator & tone generator project"),
              (QStringList{"calculator", "tone generator"}));
    // Without "each" or "both" the sentence is no list, which is a different answer from a list
    // with nothing in it.
    EXPECT_EQ(ProjectTaskResolver::parseEachBothTargets("delete the calculator"), std::nullopt);
    // Results keep the order of the sentence. "web browser" finds its project although the folder
    // name shares no word with it.
    EXPECT_EQ(ProjectTaskResolver::multiDeleteIntents("delete both business calculator and web browser"),
              (QList<DeleteIntent>{{calculator, "BusinessCalculator"}, {browser, "RovevovovareRurEvirori"}}));
    // The list is understood but neither name is known, so the result is an empty list.
    EXPECT_EQ(ProjectTaskResolver::multiDeleteIntents("delete both pizza oven and garden planner"),
              QList<DeleteIntent>{});
}

TEST_F(ProjectRequestsTest, SwitchAndCrossProject)
{
    using ProjectTaskResolver::CrossProjectTask;
    using ProjectTaskResolver::SwitchIntent;
    // Two phrasings lead to the same kind of intent, with or without the closing word "project".
    EXPECT_EQ(ProjectTaskResolver::switchIntent("work on business calculator"),
              (SwitchIntent{calculator, "BusinessCalculator"}));
    EXPECT_EQ(ProjectTaskResolver::switchIntent("switch to the tone generator project"),
              (SwitchIntent{tone, "ToneGenerator"}));
    EXPECT_EQ(ProjectTaskResolver::switchIntent("list my projects"), std::nullopt);
    // This sentence and the next hold the letters "use" inside "because" and "user"; neither may
    // count as a wish to switch.
    EXPECT_EQ(ProjectTaskResolver::switchIntent("I can't because it broke"), std::nullopt);
    EXPECT_EQ(ProjectTaskResolver::switchIntent("the user menu is confusing"), std::nullopt);

    // The project named is the one already current, so there is nothing to cross over to.
    EXPECT_EQ(ProjectTaskResolver::resolveCrossProject("work on business calculator", calculator), std::nullopt);
    // No switch is asked for: naming another known project inside a task is enough.
    EXPECT_EQ(ProjectTaskResolver::resolveCrossProject("fix the crash in the tone generator", calculator),
              (CrossProjectTask{tone, "ToneGenerator"}));
    // An unknown name gives no target and no guess at a similar project.
    EXPECT_EQ(ProjectTaskResolver::resolveCrossProject("fix the crash in the weather station", calculator),
              std::nullopt);
}

TEST_F(ProjectRequestsTest, DebugPlans)
{
    using ProjectTaskResolver::debugPlan;
    // The folder must exist, even when the words are a clear debug request.
    EXPECT_EQ(debugPlan(projects + "/Missing", "rerun"), std::nullopt);
    // The folder exists here, but the words ask for an edit.
    EXPECT_EQ(debugPlan(tone, "add a button"), std::nullopt);

    const auto errors = debugPlan(tone, "show errors");
    // Fatal checks from here on, because the lines after them dereference the plan and index its
    // steps.
    ASSERT_TRUE(errors);
    ASSERT_EQ(errors->steps.size(), 2);
    EXPECT_EQ(errors->steps[1].name, "run_terminal");
    // The command runs inside the project folder.
    EXPECT_EQ(errors->steps[1].args.value("cwd"), tone);
    EXPECT_EQ(errors->summary, "Show last build errors for ToneGenerator");

    const auto rerun = debugPlan(tone, "run it again");
    ASSERT_TRUE(rerun);
    EXPECT_EQ(rerun->summary, "Rebuild and run ToneGenerator");
    ASSERT_EQ(rerun->steps.size(), 2);
    // A rerun builds first and runs second, so that the app started in Xcode contains the latest
    // source.
    EXPECT_EQ(rerun->steps[0].args, (QVariantMap{{"project_type", "apple_app"}, {"path", tone}}));
    EXPECT_EQ(rerun->steps[1], (LocalIntentRouter::Plan::Step{"xcode_run", {{"path", tone}}}));

    const auto build = debugPlan(tone, "debug build");
    ASSERT_TRUE(build);
    EXPECT_EQ(build->summary, "Debug build ToneGenerator");
    // A debug build stops after building; there is no xcode_run step as in the rerun.
    EXPECT_EQ(build->steps.size(), 1);
}

TEST_F(ProjectRequestsTest, ProjectListShowsTwentyAndCountsTheRest)
{
    QList<ScaffoldedProject> list;
    // Only the first entry points at a folder that exists. The other 24 lead to folders that were
    // never made, so both marks, the tick and "missing", appear in the list.
    for (int i = 1; i <= 25; ++i)
        list.append({QString("P%1").arg(i), i == 1 ? tone : projects + QString("/Gone%1").arg(i), "apple_app", {}});
    // The heading counts all 25 projects, not the 20 that are shown.
    QStringList expected{"**Your projects** (25):", "1. **P1** — `" + tone + "` [✓]"};
    // The first arg call fills each %1 in the pattern, and the second puts the projects folder at
    // %2.
    for (int i = 2; i <= 20; ++i)
        expected.append(QString("%1. **P%1** — `%2/Gone%1` [missing]").arg(i).arg(projects));
    // 25 projects less the 20 shown leaves 5. The line break that opens the last entry adds to the
    // one from join and makes a blank line.
    expected << "… and 5 more"
             << "\nSay **switch to Calculator** or **work on RovevovovareRurEvirori** to change active project.";
    EXPECT_EQ(ProjectTaskResolver::formatProjectList(list), expected.join('\n'));
}

TEST_F(ProjectRequestsTest, RepositoryList)
{
    // The fake directory is still empty at this point, so this must come before repositories are
    // set.
    EXPECT_EQ(ProjectTaskResolver::formatRepositoryList(),
              "No repositories yet. Open a folder or say **create a new project called MyApp** — it appears under "
              "Repositories with agents underneath.");
    // Seven chats go past the five that are listed, which brings out the line "+2 more agents".
    ChatDirectory::Folder busy{tone, "ToneGenerator", {}};
    for (int i = 1; i <= 7; ++i)
        busy.sessions.append({QString("Chat %1").arg(i), QString("%1m").arg(i)});
    // The second folder has no chats and gets a note on its own line. Folders appear in the order
    // given here.
    chats->repositories = {busy, {calculator, "BusinessCalculator", {}}};
    EXPECT_EQ(ProjectTaskResolver::formatRepositoryList(),
              "**Repositories** (2) — agents listed under each folder:\n"
              "📁 **ToneGenerator**\n"
              "   • Chat 1 — 1m\n   • Chat 2 — 2m\n   • Chat 3 — 3m\n   • Chat 4 — 4m\n   • Chat 5 — 5m\n"
              "   … +2 more agents\n"
              "📁 **BusinessCalculator** — _No agents yet_\n"
              "\nSay **work on Orbitel** or **switch to Calculator** — opens that repository and resumes its agent.\n"
              "Say **new chat** or use **+** in Repositories for a fresh agent thread.");
}

TEST_F(ProjectRequestsTest, ForceNewAndRerunPhrases)
{
    // Each phrase asks for a fresh project even where a similar one exists.
    for (const char* text : {"make another one", "a new browser like the old", "another app like it", "brand new"})
        EXPECT_TRUE(ProjectTaskResolver::looksLikeForceNewScaffold(text)) << text;
    // "a new browser" alone is not enough; the phrase in the list above that starts the same way
    // goes on with "like the old".
    EXPECT_FALSE(ProjectTaskResolver::looksLikeForceNewScaffold("a new browser tab"));
    EXPECT_TRUE(ProjectTaskResolver::looksLikeDebugBuild("please rerun the project"));
    // A plain build request is left to the other routes.
    EXPECT_FALSE(ProjectTaskResolver::looksLikeDebugBuild("build it"));
}

TEST_F(ProjectRequestsTest, CreateRequests)
{
    using ProjectChatRouter::CreateRequest;
    using ProjectChatRouter::parseCreateProject;
    // The request holds the name, the project type and the parent folder, not the folder of the
    // new project.
    EXPECT_EQ(parseCreateProject("create a new app called Timer"), (CreateRequest{"Timer", "apple_app", projects}));
    // The name ends at the full stop, and the place named after it replaces the projects folder.
    // "~" is left unexpanded.
    EXPECT_EQ(parseCreateProject("create a new app called Timer. put it on my desktop"),
              (CreateRequest{"Timer", "apple_app", "~/Desktop"}));
    // "website" picks another project type, and the two words of the name are joined.
    EXPECT_EQ(parseCreateProject("make a website called Menu Board"), (CreateRequest{"MenuBoard", "html_site", projects}));
    // Any file will do: it makes the Timer folder exist, so the next two lines meet a name that is
    // taken.
    ASSERT_TRUE(writeTestFile(projects + "/Timer/notes.txt", "taken"));
    EXPECT_EQ(parseCreateProject("create a new app called Timer"), std::nullopt);
    // "brand new" lifts the refusal for a taken name. The name stays Timer, with no number added.
    EXPECT_EQ(parseCreateProject("create a new app called Timer, brand new"),
              (CreateRequest{"Timer", "apple_app", projects}));
    // These come close to a create request, with "make", "new project" or "website" in them, but
    // ask for a check, an opinion or a run.
    for (const char* refused : {"make sure the timer project builds", "test the app", "check the new project runs",
                                "what do you think about a website?", "run it", "tell me about timers"})
        EXPECT_EQ(parseCreateProject(refused), std::nullopt) << refused;
}

TEST_F(ProjectRequestsTest, ReferencedProjects)
{
    using ProjectChatRouter::detectReferencedProject;
    using ProjectChatRouter::Reference;
    // The third field is the words that matched, in the form the user typed them.
    EXPECT_EQ(detectReferencedProject("in the tone generator, fix the layout", calculator),
              (Reference{tone, "ToneGenerator", "tone generator"}));
    // Only the current project is named: nothing to move to.
    EXPECT_EQ(detectReferencedProject("in the business calculator, fix the layout", calculator), std::nullopt);
    // A create request is never a reference.
    EXPECT_EQ(detectReferencedProject("create a new app called Tone Studio", calculator), std::nullopt);
    // A chat folder outside the workspace is never offered.
    chats->projects = {{"/etc/Orbitel", "Orbitel", {}}};
    // The name does match the sentence here; it is the folder's place that rules it out.
    EXPECT_EQ(detectReferencedProject("the orbitel login is slow", calculator), std::nullopt);
    // No word of this sentence belongs to a known project.
    EXPECT_EQ(detectReferencedProject("the weather is nice", calculator), std::nullopt);
}

TEST_F(ProjectRequestsTest, PathResolvers)
{
    using namespace LocalIntentRouter;
    // Must come before Pong is written: the samples lack an .xcodeproj folder, so there is nothing
    // to fall back on yet.
    EXPECT_EQ(resolveRunProjectPath("run it", "run it", ""), std::nullopt); // no Xcode folder anywhere
    const QString xcode = projects + "/Pong";
    ASSERT_TRUE(writeTestFile(xcode + "/Pong.xcodeproj/project.pbxproj", "x"));
    // A current project that has an Xcode project is taken as it is.
    EXPECT_EQ(resolveRunProjectPath("run it", "run it", xcode), xcode);
    // The folder is returned although it was never created in this test.
    EXPECT_EQ(resolveRunProjectPath("run the fan control app", "run the fan control app", ""),
              projects + "/MacFanControl"); // no Xcode test for the fan-control folder
    EXPECT_EQ(resolveRunProjectPath("run it", "run it", ""), xcode); // the newest Xcode folder
    EXPECT_EQ(resolveOpenProjectPath("open it", "open it", ""), xcode);
    // Opening does not ask for an .xcodeproj folder, so a named sample wins over Pong.
    EXPECT_EQ(resolveOpenProjectPath("open the tone generator", "open the tone generator", ""), tone);

    EXPECT_EQ(resolveVerificationProjectDir("is the tone generator ready", "is the tone generator ready", ""), tone);
    // The sentence has nothing to do with a browser, so the browser sample is not offered.
    EXPECT_EQ(browserFeatureProjectPath("what is the weather"), std::nullopt);

    // Neither file exists yet, so the result is a default place and no proof that a file is there.
    EXPECT_EQ(primaryContentViewPath(tone), tone + "/Sources/ContentView.swift");
    ASSERT_TRUE(writeTestFile(tone + "/ContentView.swift", "struct ContentView {}"));
    // The file at the top of the project is now found and replaces that default.
    EXPECT_EQ(primaryContentViewPath(tone), tone + "/ContentView.swift");
}

} // namespace
