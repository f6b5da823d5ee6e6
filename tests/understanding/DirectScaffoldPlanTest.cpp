/*
 * Checks the plans that the local router makes for requests a template can serve, comparing them
 * as JSON and never running their steps. Each fixture test gets an install layout of its own under
 * the test home, and new projects go to its projects folder unless the request or the chat says
 * otherwise. What already lies on disk decides between scaffolding, rebuilding, backing up first
 * and making no plan, so tests write their files before they ask for a plan. The remaining tests
 * cover the project kind and the architecture notes, which are picked from the text of the
 * request.
 */
#include "services/understanding/LocalIntentRouterScaffoldPlans.h"

#include "services/ai/LocalOllamaStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "support/PlanJson.h"
#include "support/TestHome.h"

#include <QDir>
#include <map>

namespace {

using Files = std::map<QString, QByteArray>;

// The browser template as a finished build leaves it: real WebKit code in three
// sources, the view filling the window.
const Files kWorkingBrowser = {
    {"project.yml", "name: RovevovovareRurEvirori\n"},
    {"Sources/App.swift", "import SwiftUI\n@main struct BrowserApp: App { var body: some Scene { WindowGroup { ContentView() } } }\n"},
    {"Sources/ContentView.swift",
     "struct ContentView: View { @State var addressBar = \"\"\n var body: some View { WebViewRepresentable()"
     ".frame(maxWidth: .infinity, maxHeight: .infinity) } }\n"},
    {"Sources/BrowserView.swift", "import WebKit\nlet view = WKWebView()\nfunc go(_ u: URL) { webView.load(URLRequest(url: u)) }\n"},
};

// The same folder still holding the scaffolder's first stub.
const Files kBrokenBrowser = {
    {"project.yml", "name: RovevovovareRurEvirori\n"},
    {"Sources/ContentView.swift", "// placeholder bootstrap: AI will implement features\nstruct ContentView: View {}\n"},
};

// Supplies a saved install layout and helpers that write projects, ask for plans and search the
// log.
class DirectScaffoldPlanTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        // The layout is held outside the fixture, so it is cleared before a new one is saved here
        // and again in TearDown. Paths from one test home would otherwise reach the next test.
        DuziveInstallLayout::resetForTesting();
        // Direct local builds (on when never set) would hand every build to the model.
        LocalOllamaStore::Settings::aiDirectBuild.set(false);
        const QString install = testHome.path("DUZIVE");
        projects = install + "/Projects";
        // A fatal failure in SetUp keeps the test body from running, so no test plans against a
        // half-made install.
        ASSERT_TRUE(QDir().mkpath(install + "/DUZIVE.app"));
        ASSERT_TRUE(QDir().mkpath(projects));
        ASSERT_TRUE(DuziveInstallLayout::save({install, install + "/DUZIVE.app", projects, install + "/Data", "1.0", 0}));
    }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    // The ASSERT macros need a function returning void. A failed write leaves only this helper:
    // the test is marked as failed, but its caller carries on.
    static void writeProject(const QString& folder, const Files& files)
    {
        for (const auto& [relative, bytes] : files)
            ASSERT_TRUE(writeTestFile(folder + "/" + relative, bytes));
    }

    static std::optional<LocalIntentRouter::Plan> planFor(const QString& request)
    {
        // All three forms of the request come from the same trimmed text, so the plain, lowered
        // and corrected versions passed to the planner agree with each other.
        const QString trimmed = request.trimmed();
        return LocalIntentRouter::directScaffoldPlan(trimmed, trimmed.toLower(),
                                                     LocalIntentRouter::correctText(trimmed));
    }

    static bool logged(const QString& line)
    {
        const QList<StudioLogEntry> entries = StudioLog::entries();
        // Level and message must both match in full, so a line with a different tag or a shortened
        // request does not count.
        return std::any_of(entries.cbegin(), entries.cend(),
                           [&line](const StudioLogEntry& e) { return e.level == "INFO" && e.message == line; });
    }

    // Stands in for the $PROJECTS and $DESKTOP marks in the expected JSON, because the real paths
    // depend on the test home. The list is built on each call, since projects has no value until
    // SetUp has run.
    QList<std::pair<QString, QString>> placeholders() const
    {
        return {{"PROJECTS", projects}, {"DESKTOP", testHome.home() + "/Desktop"}};
    }

    // Default parent folder of new projects, set in SetUp. The project folders themselves are
    // created by the tests that need them.
    QString projects;
};

TEST_F(DirectScaffoldPlanTest, TemplateRequestsGetWholePlans)
{
    const QString browser = "RovevovovareRurEvirori";
    struct Case {
        const char* request;
        // With nullptr the folder is missing when the plan is made, which is what leads to a plain
        // scaffold.
        const Files* existingBrowser; // what the browser's folder holds beforehand
        const char* expected;         // the plan as JSON, or null
        const char* routeTag;         // the logged route, when a plan is made
    };
    // scaffold_project takes the parent folder and a name, while the later steps take the two
    // joined: $PROJECTS and BusinessCalculator become $PROJECTS/BusinessCalculator. The order of
    // steps is part of the check, as a backup has to come before the scaffold and a build after
    // it. The apple_app rows end with open_xcode, whereas the ios_app row stops at open_item.
    const Case cases[] = {
        {"build a web browser", nullptr,
         R"j({"steps":[
              ["scaffold_project",{"project_type":"apple_app","name":"RovevovovareRurEvirori","path":"$PROJECTS"}],
              ["build_project",{"project_type":"apple_app","path":"$PROJECTS/RovevovovareRurEvirori","name":"RovevovovareRurEvirori"}],
              ["generate_project_docs",{"path":"$PROJECTS/RovevovovareRurEvirori"}],
              ["open_item",{"path":"$PROJECTS/RovevovovareRurEvirori"}],
              ["open_xcode",{"path":"$PROJECTS/RovevovovareRurEvirori","query":"web browser"}]],
             "summary":"Building Professional Web Browser…"})j",
         "directScaffold.RovevovovareRurEvirori"},
        // A working build is only rebuilt, never scaffolded over.
        {"build a web browser", &kWorkingBrowser,
         R"j({"steps":[
              ["build_project",{"project_type":"apple_app","path":"$PROJECTS/RovevovovareRurEvirori","name":"RovevovovareRurEvirori"}],
              ["generate_project_docs",{"path":"$PROJECTS/RovevovovareRurEvirori"}],
              ["open_item",{"path":"$PROJECTS/RovevovovareRurEvirori"}],
              ["open_xcode",{"path":"$PROJECTS/RovevovovareRurEvirori","query":"web browser"}]],
             "summary":"Building Professional Web Browser… (existing project — rebuild)"})j",
         "directScaffold.RovevovovareRurEvirori"},
        // A folder that fails the audit is copied away before the template overwrites it.
        {"build a web browser", &kBrokenBrowser,
         R"j({"steps":[
              ["backup_project",{"path":"$PROJECTS/RovevovovareRurEvirori"}],
              ["scaffold_project",{"project_type":"apple_app","name":"RovevovovareRurEvirori","path":"$PROJECTS"}],
              ["build_project",{"project_type":"apple_app","path":"$PROJECTS/RovevovovareRurEvirori","name":"RovevovovareRurEvirori"}],
              ["generate_project_docs",{"path":"$PROJECTS/RovevovovareRurEvirori"}],
              ["open_item",{"path":"$PROJECTS/RovevovovareRurEvirori"}],
              ["open_xcode",{"path":"$PROJECTS/RovevovovareRurEvirori","query":"web browser"}]],
             "summary":"Building Professional Web Browser… (refreshing broken template)"})j",
         "directScaffold.RovevovovareRurEvirori"},
        // A new copy beside a working one takes the next free folder name.
        {"build another web browser", &kWorkingBrowser,
         R"j({"steps":[
              ["scaffold_project",{"project_type":"apple_app","name":"RovevovovareRurEvirori2","path":"$PROJECTS"}],
              ["build_project",{"project_type":"apple_app","path":"$PROJECTS/RovevovovareRurEvirori2","name":"RovevovovareRurEvirori2"}],
              ["generate_project_docs",{"path":"$PROJECTS/RovevovovareRurEvirori2"}],
              ["open_item",{"path":"$PROJECTS/RovevovovareRurEvirori2"}],
              ["open_xcode",{"path":"$PROJECTS/RovevovovareRurEvirori2","query":"web browser"}]],
             "summary":"Creating new copy — Professional Web Browser…"})j",
         "forceNewScaffold.RovevovovareRurEvirori2"},
        {"build a web browser on my desktop", nullptr,
         R"j({"steps":[
              ["scaffold_project",{"project_type":"apple_app","name":"RovevovovareRurEvirori","path":"$DESKTOP"}],
              ["build_project",{"project_type":"apple_app","path":"$DESKTOP/RovevovovareRurEvirori","name":"RovevovovareRurEvirori"}],
              ["generate_project_docs",{"path":"$DESKTOP/RovevovovareRurEvirori"}],
              ["open_item",{"path":"$DESKTOP/RovevovovareRurEvirori"}],
              ["open_xcode",{"path":"$DESKTOP/RovevovovareRurEvirori","query":"web browser"}]],
             "summary":"Building Professional Web Browser…"})j",
         "directScaffold.RovevovovareRurEvirori"},
        {"make a business calculator", nullptr,
         R"j({"steps":[
              ["scaffold_project",{"project_type":"apple_app","name":"BusinessCalculator","path":"$PROJECTS"}],
              ["build_project",{"project_type":"apple_app","path":"$PROJECTS/BusinessCalculator","name":"BusinessCalculator"}],
              ["generate_project_docs",{"path":"$PROJECTS/BusinessCalculator"}],
              ["open_item",{"path":"$PROJECTS/BusinessCalculator"}],
              ["open_xcode",{"path":"$PROJECTS/BusinessCalculator","query":"business calculator"}]],
             "summary":"Building Business Calculator…"})j",
         "directScaffold.BusinessCalculator"},
        // Not an Apple app: nothing to open in Xcode.
        {"create a servo sketch for my arduino", nullptr,
         R"j({"steps":[
              ["scaffold_project",{"project_type":"arduino","name":"ServoSketch","path":"$PROJECTS"}],
              ["build_project",{"project_type":"arduino","path":"$PROJECTS/ServoSketch","name":"ServoSketch"}],
              ["generate_project_docs",{"path":"$PROJECTS/ServoSketch"}],
              ["open_item",{"path":"$PROJECTS/ServoSketch"}]],
             "summary":"Building Arduino servo sketch…"})j",
         "directScaffold.ServoSketch"},
        {"build the duzive mobile companion app for iphone", nullptr,
         R"j({"steps":[
              ["scaffold_project",{"project_type":"ios_app","name":"DUZIVEMobile","path":"$PROJECTS"}],
              ["build_project",{"project_type":"ios_app","path":"$PROJECTS/DUZIVEMobile","name":"DUZIVEMobile"}],
              ["generate_project_docs",{"path":"$PROJECTS/DUZIVEMobile"}],
              ["open_item",{"path":"$PROJECTS/DUZIVEMobile"}]],
             "summary":"Building DUZIVE Mobile iOS companion…"})j",
         "directScaffold.DUZIVEMobile"},
        // Requests that change a project are the model's, whatever template they name.
        {"build a web browser and add tabs", &kWorkingBrowser, "null", nullptr},
        {"add a history panel to my web browser", &kWorkingBrowser, "null", nullptr},
        {"fix the business calculator", nullptr, "null", nullptr},
        {"update the web browser to load faster", &kWorkingBrowser, "null", nullptr},
        {"what is the weather like", nullptr, "null", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Rows share one projects folder, so the browser left by the row before has to go. A
        // leftover working copy would turn the expected scaffold of "build a web browser" into a
        // rebuild. No other folder needs clearing, since only this one is ever written here.
        QDir(projects + "/" + browser).removeRecursively();
        if (c.existingBrowser)
            writeProject(projects + "/" + browser, *c.existingBrowser);
        // The expected text passes through normalisedJson, so the table can be laid out over
        // several lines and use path marks. Both sides become std::string, which gtest prints
        // readably when they differ.
        EXPECT_EQ(planJson(planFor(c.request)).toStdString(), normalisedJson(c.expected, placeholders()).toStdString());
        if (c.routeTag) {
            // For the calculator row the line reads "Intent route:
            // directScaffold.BusinessCalculator — make a business calculator". Passing both values
            // to one arg call fills the marks in a single pass, so a percent sign in a request
            // could not be taken for a mark.
            EXPECT_TRUE(logged(QString("Intent route: %1 — %2").arg(c.routeTag, c.request)));
        }
        // Planning never touches the folder it plans for.
        if (!c.existingBrowser) {
            EXPECT_FALSE(QFileInfo::exists(projects + "/" + browser));
        }
    }
}

TEST_F(DirectScaffoldPlanTest, TheRouteLineHoldsNoSecret)
{
    // The extra words do not stop the template from matching. A plan has to exist, because the
    // route line is logged when one is made.
    ASSERT_TRUE(planFor("build a web browser, my password is Hunter2Secret"));
    // Kept in a local list because route is an iterator into it and is still used after the
    // search.
    const QList<StudioLogEntry> entries = StudioLog::entries();
    const auto route = std::find_if(entries.cbegin(), entries.cend(), [](const StudioLogEntry& e) {
        // Only the start of the line is compared, up to the part of the request that carries the
        // password, so the search does not depend on how the rest is written.
        return e.message.startsWith("Intent route: directScaffold.RovevovovareRurEvirori — build a web browser");
    });
    // This has to be fatal: the next check dereferences route, which is not allowed for the end
    // iterator.
    ASSERT_NE(route, entries.cend());
    EXPECT_FALSE(route->message.contains("Hunter2Secret")) << route->message.toStdString();
}

// Needs no fixture, as the kind is found from the text without an install layout.
TEST(ScaffoldTypeTest, ProjectKindOfARequest)
{
    // Several rows hold words that pull two ways. "server app in xcode" stays an apple_app despite
    // "server", and the walkie-talkie becomes mac_orvane only when the Mac is named, otherwise
    // ios_app. A text with no telling word, like the recipe organizer, falls back to apple_app.
    const std::pair<const char*, const char*> cases[] = {
        {"python api server", "python_server"},
        {"a FastAPI backend", "python_server"},
        {"server app in xcode", "apple_app"},
        {"html5 snake game", "html_site"}, // the page rule comes before the game rule
        {"create a servo sketch", "arduino"},
        {"build the duzive mobile companion", "ios_app"},
        {"a walkie-talkie app for mac", "mac_orvane"},
        {"a walkie-talkie app", "ios_app"},
        {"a recipe organizer", "apple_app"},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(LocalIntentRouter::inferScaffoldType(text), QString(kind)) << text;
}

TEST_F(DirectScaffoldPlanTest, ArchitectureNotesFollowTheTemplate)
{
    struct Case {
        const char* text;
        const char* firstLine;
        // The total number of notes, counting the first. Later lines are checked by number only,
        // so their wording is free to change.
        qsizetype lines;
    };
    // A text that fits no template still gets two lines, so callers of these rows never see an
    // empty list. "scientific" and "business" lead to different calculator notes.
    const Case cases[] = {
        {"build a web browser", "Analyze: macOS WebKit browser — WKWebView, tab model, navigation delegate.", 3},
        {"make a business calculator", "Analyze: business calculator — tax/discount/margin modes, expression history, CSV export.", 2},
        {"make a scientific calculator", "Analyze: calculator with standard + scientific modes and expression history.", 2},
        {"frp server setup", "Analyze: FRP reverse-proxy setup — frps server config + frpc client templates.", 2},
        {"moon flight app", "Analyze: Earth→Moon flight path animation with launch date picker.", 2},
        // The moon row reads the text as given: upper case is not lowered for it.
        {"Moon Flight app", "Analyze user request — research on the internet, then AI writes code (no pre-made template).", 2},
        {"a recipe organizer", "Analyze user request — research on the internet, then AI writes code (no pre-made template).", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList notes = LocalIntentRouter::scaffoldArchitectureNotes(c.text);
        // Fatal because first() must not be called on an empty list. A wrong count therefore ends
        // the whole test, not just its row.
        ASSERT_EQ(notes.size(), c.lines);
        EXPECT_EQ(notes.first(), QString(c.firstLine));
    }
}

TEST_F(DirectScaffoldPlanTest, ResearchFirstBootstrapCreatesOnlyTheFolderBesideTheChatProject)
{
    // The project name is taken from the words after "called", giving RecipeBox here and TripBook
    // further down.
    const QString request = "create a complex app called RecipeBox";
    // Placed one level below the projects root, so that "beside the chat project" means
    // projects/Work and cannot be confused with the root itself.
    const QString chatProject = projects + "/Work/Ledger";
    ASSERT_TRUE(QDir().mkpath(chatProject));

    // Without a chat project the folder goes to the projects root; with one, beside it.
    const auto expected = [&request](const QString& parent) {
        // %1 is the parent folder and %2 the request, which must arrive unchanged as
        // prompt_context for the later writing of features. The single step means that nothing is
        // built or opened yet.
        return QString(R"j({"steps":[["scaffold_project",{"project_type":"apple_app","name":"RecipeBox",)j"
                       R"j("path":"%1","prompt_context":"%2"}]],)j"
                       R"j("summary":"Xcode folder structure only — AI writes all features next (no build until implemented)"})j")
            .arg(parent, request);
    };
    EXPECT_EQ(planJson(LocalIntentRouter::researchFirstBootstrapPlan(request, std::nullopt)).toStdString(),
              normalisedJson(expected(projects)).toStdString());
    EXPECT_EQ(planJson(LocalIntentRouter::researchFirstBootstrapPlan(request, chatProject)).toStdString(),
              normalisedJson(expected(projects + "/Work")).toStdString());

    // The folder already holds an Xcode project: nothing to bootstrap.
    ASSERT_TRUE(writeTestFile(projects + "/Work/RecipeBox/project.yml", "name: RecipeBox\n"));
    // The plan would go to projects/Work/RecipeBox, and the project.yml just written there is
    // enough to count as a project.
    EXPECT_EQ(planJson(LocalIntentRouter::researchFirstBootstrapPlan(request, chatProject)).toStdString(), "none");

    // Once the chat's folder is an open Xcode project, that project is the one to work on.
    const QString another = "create a complex app called TripBook";
    // Shows that RecipeBox next door does not block a different name, and that Ledger is still a
    // plain folder. The "none" two lines on can then only come from the file written in between.
    EXPECT_NE(planJson(LocalIntentRouter::researchFirstBootstrapPlan(another, chatProject)).toStdString(), "none");
    // One byte will do as content: the project is recognised without a valid project file.
    ASSERT_TRUE(writeTestFile(chatProject + "/Ledger.xcodeproj/project.pbxproj", "x"));
    EXPECT_EQ(planJson(LocalIntentRouter::researchFirstBootstrapPlan(another, chatProject)).toStdString(), "none");

    // Not a research-first build.
    for (const char* other : {"run it", "fix the recipe box app", "build a web browser", "hello there"})
        EXPECT_EQ(planJson(LocalIntentRouter::researchFirstBootstrapPlan(other, std::nullopt)).toStdString(), "none") << other;
}

} // namespace
