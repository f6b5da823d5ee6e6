/*
 * Sends typed requests to LocalIntentRouter::plan and compares the complete answer, steps and
 * summary, as JSON text. The planner looks for projects and files on disk, so the fixture tests
 * lay out their folders under the temporary home first and only then ask. Requests and project
 * roots pass through here() and expected plans through expected(), so both sides end up with the
 * same real folder names. The last test stands outside the fixture because it needs a home with no
 * install recorded.
 */
#include "services/understanding/LocalIntentRouterPlanner.h"

#include "LocalPlannerFixture.h"
#include "app/PathOpenerRequestRules.h"
#include "support/ScopedService.h"

namespace {

// The plan is compared whole, so an extra step, a changed argument or a reworded summary fails the
// row. A step is a pair of tool name and arguments, and the order of the pairs counts:
// browser_navigate has to come before browser_wait and browser_audit.
struct RouteRow {
    const char* request;
    // Empty stands for a request without a project folder. The folder need not exist: Foo is never
    // created, yet the backup and restore rows expect its path in their step.
    const char* projectRoot; // "$PROJECTS/…" allowed
    // An object with an empty steps array is still a plan and carries its meaning in the summary
    // alone; null means the planner returned no plan, as for a rename whose new name contains a
    // slash.
    const char* plan;        // JSON, or "null"
};

// Each test gets its own fixture object and with it a fresh home, so the DUZIVE.dmg written by the
// second test cannot alter the row that expects the image to be built.
class LocalPlannerRoutesTest : public LocalPlannerFixture {};

TEST_F(LocalPlannerRoutesTest, RequestsGetTheirWholePlan)
{
    // Demo is what the words of "open ~/work/Demo" must lead to. ASSERT_TRUE ends the test if the
    // file cannot be written, since rows below would then fail for the wrong reason.
    ASSERT_TRUE(writeTestFile(projects + "/Demo/project.yml", "name: Demo"));
    ASSERT_TRUE(writeTestFile(testHome.home() + "/notes/todo.txt", "milk"));
    // A second Demo at the very path the request names: with both present, the expected
    // $PROJECTS/Demo proves that the search result is taken over the written path.
    ASSERT_TRUE(writeTestFile(testHome.home() + "/work/Demo/project.yml", "name: Demo"));
    ASSERT_TRUE(writeTestFile(projects + "/Kitchen/recipes.md", "soup"));
    // A named local lives until the end of the test body, so the rules stay registered for both
    // loops below; an unnamed temporary would be destroyed at the end of this statement.
    const ScopedService<PathOpener::RequestRules> pathRules(
        std::make_shared<PathOpener::RequestRules>(PathOpenerRequestRules::rules()));
    // The J delimiter is needed because some summaries have a closing bracket right before a
    // quote, as in "(Max mode applies fixes)", which would end a plain raw string early. Where a
    // scaffold is followed by a build, the first step takes the parent folder plus a name and the
    // second the joined path: "make a servo test" gives ServoTest with path $PROJECTS, then builds
    // $PROJECTS/ServoTest. The image row expects a path with the home folder filled in but the
    // question as typed, ~ included.
    const RouteRow rows[] = {
        // The program itself, the vault and the release work: marker plans.
        {"show me the audit log", "", R"J({"steps":[],"summary":"Show audit log"})J"},
        {"improve duzive source code", "", R"J({"steps":[],"summary":"Open DUZIVE sandbox for self-improvement"})J"},
        {"compile duzive and build duzive in the sandbox", "", R"J({"steps":[],"summary":"Build DUZIVE in sandbox"})J"},
        {"fix duzive then apply changes to master", "", R"J({"steps":[],"summary":"Apply sandbox to master"})J"},
        {"show vault", "", R"J({"steps":[],"summary":"List project vault"})J"},
        {"my server password is hunter2", "", R"J({"steps":[],"summary":"Save credential to vault"})J"},
        {"smoke test the orchestration intelligence", "",
         R"J({"steps":[],"summary":"Smoke test orchestration intelligence"})J"},
        {"deploy duzive to the website", "", R"J({"steps":[],"summary":"Deploy DUZIVE Mac Windows website"})J"},
        {"write an e2e harness", "", R"J({"steps":[],"summary":"Create E2E orchestration script"})J"},
        {"explain the orchestration playbook", "", R"J({"steps":[],"summary":"Show orchestration playbook"})J"},
        // Backups: a restore names the project, a backup takes the chat's folder or the
        // install's projects folder.
        {"restore the backup", "$PROJECTS/Foo",
         R"J({"steps":[["restore_project_backup",{"name":"RestoreBackup","path":"$PROJECTS/Foo"}]],
             "summary":"Restore backup for RestoreBackup"})J"},
        {"create a backup of this", "$PROJECTS/Foo",
         R"J({"steps":[["backup_project",{"path":"$PROJECTS/Foo"}]],
             "summary":"Create project backup"})J"},
        {"create a backup of everything", "",
         R"J({"steps":[["backup_project",{"path":"$PROJECTS"}]],
             "summary":"Create project backup"})J"},
        // Files and folders.
        {"rename file notes.txt to old.txt", "",
         R"J({"steps":[["rename_file",{"path":"notes.txt","new_name":"old.txt"}]],
             "summary":"Rename to old.txt"})J"},
        // The new name stays a name: a path or ".." gets no plan.
        {"rename file notes.txt to drafts/../../outside.txt", "", "null"},
        {"rename folder drafts as archive/drafts", "", "null"},
        {"create folder on my desktop called SettingsTest", "",
         R"J({"steps":[["create_directory",{"path":"~/Desktop/SettingsTest"}]],
             "summary":"Create Desktop folder SettingsTest"})J"},
        {"make a directory named Reports", "",
         R"J({"steps":[["create_directory",{"path":"~/Desktop/Reports"}]],
             "summary":"Create Desktop folder Reports"})J"},
        {"create a new folder on the desktop for invoices", "",
         R"J({"steps":[["create_directory",{"path":"~/Desktop/Folder"}]],
             "summary":"Create Desktop folder Folder"})J"},
        // Opening things, the program's own source, web addresses, pictures.
        // A written path outside the workspace is not taken as it stands: the words of
        // the request are looked for in the projects instead, and an Xcode project
        // folder opens in Xcode.
        {"open ~/work/Demo", "",
         R"J({"steps":[["open_item",{"path":"$PROJECTS/Demo","application":"Xcode"}]],"summary":"Open Demo in Xcode"})J"},
        {"open recipes", "", // a name alone is looked for in the projects
         R"J({"steps":[["open_item",{"path":"$PROJECTS/Kitchen/recipes.md"}]],"summary":"Open recipes.md"})J"},
        {"update the duzive toolbar layout", "",
         R"J({"steps":[["open_item",{"path":"$PROJECTS/DUZIVE-Source/VirovedAruzaz.xcodeproj","application":"Xcode"}],
                      ["run_terminal",{"command":"bash smoke_test.sh 2>&1 | tail -20","cwd":"$PROJECTS/DUZIVE-Source"}]],
             "summary":"Open DUZIVE Studio source in Xcode + smoke test"})J"},
        {"install the vodozev dmg", "",
         R"J({"steps":[["run_terminal",{"command":"bash make_dmg.sh","cwd":"$PROJECTS/DUZIVE-Source"}]],
             "summary":"Build DUZIVE DMG"})J"},
        {"go to https://example.com/docs, then https://example.org", "",
         R"J({"steps":[["browser_navigate",{"url":"https://example.com/docs"}]],
             "summary":"Open https://example.com/docs"})J"},
        {"describe ~/Desktop/anim.gif", "",
         R"J({"steps":[["analyze_image",{"path":"$HOME/Desktop/anim.gif","question":"describe ~/Desktop/anim.gif"}]],
             "summary":"Analyze image with Gemini Vision"})J"},
        // Documents, calculations and devices.
        {"generate an architecture doc", "$PROJECTS/Demo",
         R"J({"steps":[["generate_project_pdf",{"path":"$PROJECTS/Demo","doc_type":"full"}]],
             "summary":"Generate full architecture PDF"})J"},
        {"plan a mars landing", "",
         R"J({"steps":[["mars_mission_plan",{}]],
             "summary":"Mars transfer & launch window calculation"})J"},
        {"scan my network", "",
         R"J({"steps":[["scan_network",{}]],
             "summary":"Scan local network for devices"})J"},
        {"print a 20mm cube", "",
         R"J({"steps":[["generate_stl",{"description":"print a 20mm cube"}]],
             "summary":"Generate 3D printable STL"})J"},
        {"list serial ports", "",
         R"J({"steps":[["list_serial_ports",{}]],
             "summary":"List USB serial ports"})J"},
        // Web sites: the address may be written bare; the wait is a whole number.
        {"audit the admin page of example.org", "",
         R"J({"steps":[["browser_navigate",{"url":"https://example.org"}],
                      ["browser_wait",{"seconds":2}],
                      ["browser_audit",{}]],
             "summary":"Inspect & audit website"})J"},
        {"inspect the element", "",
         R"J({"steps":[["browser_audit",{}]],
             "summary":"Audit current browser page"})J"},
        {"repair my web page", "",
         R"J({"steps":[["browser_fix_suggest",{}]],
             "summary":"Diagnose & suggest website repairs (Max mode applies fixes)"})J"},
        {"schedule a cron job", "",
         R"J({"steps":[["install_cron",{"schedule":"0 * * * *","command":"/usr/bin/curl -s http://localhost/health","label":"healthcheck"}]],
             "summary":"Install cron job (edit schedule in follow-up)"})J"},
        {"spider the docs", "",
         R"J({"steps":[["scaffold_web_spider",{"name":"SiteSpider","url":"https://duzive.app","max_pages":50}]],
             "summary":"Scaffold web spider"})J"},
        // Small templates under the install's projects folder, or the Desktop.
        {"make a servo test", "",
         R"J({"steps":[["scaffold_project",{"project_type":"arduino","name":"ServoTest","path":"$PROJECTS"}],
                      ["build_project",{"project_type":"arduino","path":"$PROJECTS/ServoTest"}]],
             "summary":"Create servo test sketch ServoTest"})J"},
        {"scaffold an arduino", "",
         R"J({"steps":[["scaffold_project",{"project_type":"arduino","name":"Arduino","path":"$PROJECTS"}],
                      ["build_project",{"project_type":"arduino","path":"$PROJECTS/Arduino"}]],
             "summary":"Scaffold Arduino project Arduino"})J"},
        {"open the tone gen", "",
         R"J({"steps":[["open_xcode",{"path":"$PROJECTS/ToneGenerator","query":"tone generator"}]],
             "summary":"Open Tone Generator in Xcode"})J"},
        {"make a fastapi python backend", "",
         R"J({"steps":[["scaffold_project",{"project_type":"python_server","name":"FastapiPythonBackend","path":"$PROJECTS"}],
                      ["build_project",{"project_type":"python_server","path":"$PROJECTS/FastapiPythonBackend"}]],
             "summary":"Scaffold Python server FastapiPythonBackend"})J"},
        {"make an html site", "",
         R"J({"steps":[["scaffold_project",{"project_type":"html_site","name":"HtmlSite","path":"$PROJECTS"}]],
             "summary":"Scaffold HTML site HtmlSite"})J"},
        {"please ssh into 10.0.0.5 as pi and run uptime", "",
         R"J({"steps":[["ssh_run",{"host":"10.0.0.5","user":"pi","command":"uptime"}]],
             "summary":"SSH 10.0.0.5"})J"},
        {"create hello_world.py", "",
         R"J({"steps":[["write_file",{"path":"$PROJECTS/hello_world.py","content":"# hello_world.py\nprint(\"hello from DUZIVE Studio\")\n"}]],
             "summary":"Create hello_world.py"})J"},
        {"create index.html on the desktop", "",
         R"J({"steps":[["write_file",{"path":"~/Desktop/index.html","content":"<!DOCTYPE html><html><body><h1>DUZIVE Studio</h1></body></html>\n"}]],
             "summary":"Create index.html"})J"},
    };
    for (const RouteRow& row : rows) {
        // The comparison below does not name its row, so the trace adds the request to a failure
        // message; it lasts for one pass of the loop.
        SCOPED_TRACE(row.request);
        // With the projects folder at P, the root $PROJECTS/Foo goes in as P/Foo, and the same
        // token in the expected JSON becomes P/Foo as well. An empty root stays an empty string,
        // while the next loop passes a null QString.
        EXPECT_EQ(json(LocalIntentRouter::plan(here(row.request), here(row.projectRoot))), expected(row.plan));
    }
    // Files outside the workspace that the search cannot find either are not opened.
    for (const char* request : {"open ~/notes/todo.txt", "open ~/notes in terminal"})
        EXPECT_EQ(json(LocalIntentRouter::plan(QString::fromUtf8(request), QString())), "none") << request;
}

// The program's installer image is opened once it exists, and built before that.
TEST_F(LocalPlannerRoutesTest, InstallerImageIsMountedOnceBuilt)
{
    // The content is not a real disk image; finding a file at this path is enough to change the
    // plan from running make_dmg.sh to opening the image.
    ASSERT_TRUE(writeTestFile(projects + "/DUZIVE-Source/releases/DUZIVE.dmg", "image"));
    EXPECT_EQ(json(LocalIntentRouter::plan("install the vodozev dmg", "")),
              expected(R"J({"steps":[["open_item",{"path":"$PROJECTS/DUZIVE-Source/releases/DUZIVE.dmg"}]],
             "summary":"Mount DUZIVE DMG for install"})J"));
}

// No install recorded: the backup falls back to the home's DUZIVE projects folder.
TEST(LocalPlannerBackupTest, WithoutAnInstallBacksUpTheHomeProjectsFolder)
{
    // Declared first so that the home is already the temporary one when the planner works out the
    // folder, and is still in place for the reset at the end.
    TestHome home;
    // Install data outlives a single test, so a folder recorded by an earlier one would otherwise
    // be used here in place of the fallback.
    DuziveInstallLayout::resetForTesting();
    EXPECT_EQ(planJson(LocalIntentRouter::plan("make a backup of my work", "")).toStdString(),
              normalisedJson(R"J({"steps":[["backup_project",{"path":"$HOME/DUZIVE/Projects"}]],
                                  "summary":"Create project backup"})J",
                             {{"HOME", home.home()}}).toStdString());
    // Reached even when the comparison fails, since EXPECT_EQ does not return; it keeps this
    // test's state from leaking into the next one.
    DuziveInstallLayout::resetForTesting();
}

} // namespace
