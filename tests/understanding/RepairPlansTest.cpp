/*
 * Checks the plans for repairing the browser project, building for Windows, auditing the studio
 * and making pictures, along with the media folder setting and the log line of a repair. Repair
 * rows compare the JSON text of a whole plan, and one of them first writes projects to disk so
 * that the planner has a broken copy to choose. Picture rows replace the source of the model list,
 * then take the save path out of the finished plan, because its time and random tag cannot be
 * known beforehand.
 */
#include "services/understanding/LocalIntentRouterProjectPlans.h"
#include "services/understanding/LocalIntentRouter.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/media/MediaCheckpoint.h"
#include "services/media/MediaConfig.h"
#include "services/projects/ProjectDiscovery.h"
#include "support/InstalledStudioFixture.h"
#include "support/PlanJson.h"

#include <QDir>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace LocalIntentRouter;

class RepairPlansTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        // The folder where pictures go while no output folder is set; the save paths below are
        // checked against it.
        media = data + "/media";
    }
    void TearDown() override
    {
        // The picture test installs its own model list source, which is not part of the fixture
        // and would otherwise stay in place for later tests.
        MediaCheckpoint::setModelListSource({});
        InstalledStudioFixture::TearDown();
    }
    QString expand(const char* expected) const
    {
        // Only the projects folder needs filling in; paths such as /work/Space are literal and
        // appear in the plan as given.
        return QString::fromUtf8(expected).replace("{P}", projects);
    }

    QString media;
};

// Each plan is built inside the loop, so files written by one row are not yet there for the rows
// above it.
struct RepairRow {
    const char* label;
    std::function<std::optional<Plan>()> build;
    const char* expected; // planJson form with {P} for the projects folder, or "none"
};

// The first browser row needs an empty projects folder, and the second one fills it. Swapping them
// would change the first result.
TEST_F(RepairPlansTest, RequestsGiveWholePlans)
{
    // No root is passed, so the planner picks the project to repair by itself.
    auto browser = [&](const QString& prompt) { return webBrowserRepairPlan(prompt, prompt.toLower()); };
    // With an empty root the installer step falls back to the projects folder, as in the first
    // Windows row. Where a root is given it is used as it stands, and the stop step takes no path
    // at all.
    auto windows = [&](const QString& prompt, const QString& root) {
        return windowsDeployPlan(prompt, prompt.toLower(), root);
    };
    auto audit = [&](const QString& prompt) { return duziveSystemAuditPlan(prompt, prompt.toLower()); };

    // Near misses stand beside the real requests: "open the windows of my house" is no Windows
    // build, and "feature list please" is no audit. With no project on disk a browser repair still
    // gets a plan, aimed at the default browser folder.
    const RepairRow rows[] = {
        {"browser repair without a broken copy", [&] { return browser("the web browser shows a blank page, fix it"); },
         R"J({"steps":[["read_file",{"max_lines":120,"path":"{P}/RovevovovareRurEvirori/Sources/Views/WebViewRepresentable.swift"}],["read_file",{"max_lines":100,"path":"{P}/RovevovovareRurEvirori/Sources/ContentView.swift"}],["fix_web_browser",{"path":"{P}/RovevovovareRurEvirori"}],["build_project",{"path":"{P}/RovevovovareRurEvirori","project_type":"apple_app"}],["launch_mac_app",{"path":"{P}/RovevovovareRurEvirori"}]],"summary":"Fix RovevovovareRurEvirori — WKWebView navigation (URL bar, entitlements, reload), build, launch"})J"},
        {"browser repair targets the broken copy",
         [&] {
             // Listed first but working: the audit passes it over.
             EXPECT_TRUE(writeTestFile(projects + "/AtlasBrowser/project.yml", "name: AtlasBrowser"));
             // Gives the copy what a working browser shows in its source: WebKit, a web view, a
             // load call and an address bar.
             EXPECT_TRUE(writeTestFile(projects + "/AtlasBrowser/Sources/ContentView.swift",
                                       "import WebKit\nlet view = WKWebView()\nfunc go() { webView.load(request); "
                                       "addressBar.submit() }\n"));
             // Two more Swift files bring this copy to three, so that it does not look like an
             // empty shell.
             for (const char* file : {"App.swift", "Tabs.swift"})
                 EXPECT_TRUE(writeTestFile(projects + "/AtlasBrowser/Sources/" + file, "struct Tabs {}"));
             // This copy has a project.yml and no source at all, which makes it the one to repair.
             EXPECT_TRUE(writeTestFile(projects + "/BrowserTabs/project.yml", "name: BrowserTabs"));
             // The name holds "browser", but it is a file and not a folder, so it must not be
             // chosen.
             EXPECT_TRUE(writeTestFile(projects + "/browser-notes.txt", "not a project"));
             // Called only now, after the files are in place, because the planner looks at the
             // disk during this call.
             return browser("the web browser shows a blank page, fix it");
         },
         R"J({"steps":[["read_file",{"max_lines":120,"path":"{P}/BrowserTabs/Sources/Views/WebViewRepresentable.swift"}],["read_file",{"max_lines":100,"path":"{P}/BrowserTabs/Sources/ContentView.swift"}],["fix_web_browser",{"path":"{P}/BrowserTabs"}],["build_project",{"path":"{P}/BrowserTabs","project_type":"apple_app"}],["launch_mac_app",{"path":"{P}/BrowserTabs"}]],"summary":"Fix RovevovovareRurEvirori — WKWebView navigation (URL bar, entitlements, reload), build, launch"})J"},
        {"no browser repair", [&] { return browser("fix the calculator"); }, "none"},
        {"installer without a project", [&] { return windows("build windows installer", ""); },
         R"J({"steps":[["build_windows_setup",{"path":"{P}"}]],"summary":"Build Windows installer package"})J"},
        {"dotnet build", [&] { return windows("dotnet build please", "/work/Space"); },
         R"J({"steps":[["build_windows_project",{"path":"/work/Space"}]],"summary":"Build Windows project"})J"},
        {"run", [&] { return windows("run windows app", "/work/Space"); },
         R"J({"steps":[["run_windows_project",{"path":"/work/Space"}]],"summary":"Run Windows project"})J"},
        {"stop", [&] { return windows("stop windows app", "/work/Space"); },
         R"J({"steps":[["stop_windows_project",{}]],"summary":"Stop Windows project run"})J"},
        {"port", [&] { return windows("port to windows", "/work/Space"); },
         R"J({"steps":[["generate_project_docs",{"path":"/work/Space"}],["deploy_windows_port",{"path":"/work/Space"}]],"summary":"Generate Windows port + installer scaffold for project"})J"},
        {"no windows request", [&] { return windows("open the windows of my house", "/work/Space"); }, "none"},
        {"audit phrase", [&] { return audit("what's missing in the studio?"); },
         R"J({"steps":[["duzive_system_audit",{}]],"summary":"Internal DUZIVE feature audit with live visibility"})J"},
        {"audit with agent", [&] { return audit("audit the features of the agent"); },
         R"J({"steps":[["duzive_system_audit",{}]],"summary":"Internal DUZIVE feature audit with live visibility"})J"},
        {"no audit", [&] { return audit("feature list please"); }, "none"},
    };
    // A plan that differs is reported by its label, and the remaining rows still run.
    for (const RepairRow& row : rows)
        EXPECT_EQ(planJson(row.build()).toStdString(), expand(row.expected).toStdString()) << row.label;
}

// The save path holds the time and a random tag; the row gives its title and extension.
struct ImageRow {
    const char* request;
    QStringList loadedModels; // what the image server reports; empty: it cannot be asked
    const char* title;        // of the file name
    const char* extension;
    const char* expected; // {SAVE} for the save path, {FILE} for its file name
};

TEST_F(RepairPlansTest, PictureRequestsDecideEveryRenderSetting)
{
    // Each row settles size, format, model and style from its words. "huge" with 1920x1080 renders
    // at 1344×768 and ends at 3840×2160. "5 mb" becomes target_mb 5.0, with 640×640 enlarged to
    // 1280×1280. "anime" takes pony_v7 because the server lists that model; the rows without a
    // list use sd15. "show me" adds "open when done" to the summary but no second step.
    const ImageRow rows[] = {
        {"a huge photo of a lighthouse as png 1920x1080", {}, "of_lighthouse", "png",
         R"J({"steps":[["generate_image",{"checkpoint":"sd15","format":"png","height":768,"prompt":"a of a lighthouse","save_path":"{SAVE}","size_preset":"huge","style":"photorealistic","width":1344}]],"summary":"Generate **{FILE}** — Huge (~5 min) · 1344×768 → 3840×2160 PNG · ~5–8 min GPU · 20–40 min CPU (Stable Diffusion 1.5)"})J"},
        {"a cat picture, 5 mb", {}, "cat", "jpg",
         R"J({"steps":[["generate_image",{"checkpoint":"sd15","format":"jpg","height":640,"prompt":"a cat picture","save_path":"{SAVE}","size_preset":"normal","style":"photorealistic","target_mb":5.0,"width":640}]],"summary":"Generate **{FILE}** — 640×640 → 1280×1280 JPG · target ≤5.0 MB · ~2–3 min GPU · 8–12 min CPU (Stable Diffusion 1.5)"})J"},
        {"draw an anime fox and show me", {"ponyDiffusionV7_v7.safetensors [5d2a]"}, "anime_fox_and", "jpg",
         R"J({"steps":[["generate_image",{"checkpoint":"pony_v7","format":"jpg","height":512,"prompt":"draw an anime fox and show me","save_path":"{SAVE}","size_preset":"small","style":"anime","width":512}]],"summary":"Generate **{FILE}** — Small (JPEG, ~1–2 min) · 512×512 JPG · ~1–2 min GPU · 4–8 min CPU (Pony Diffusion V7) + open when done"})J"},
    };
    for (const ImageRow& row : rows) {
        // A copy for the lambda to hold by value, so that the installed source does not depend on
        // the row or on this pass of the loop.
        const QStringList models = row.loadedModels;
        // An empty list in the row is turned into std::nullopt, meaning that the server gave no
        // answer, which is not the same as a server with no models.
        MediaCheckpoint::setModelListSource(
            [models]() -> std::optional<QStringList> { return models.isEmpty() ? std::nullopt : std::optional(models); });
        const QString request = QString::fromUtf8(row.request);
        // The result is a plain Plan and not an optional one, so there is no "none" case. The
        // corrected text goes first, and the lower-case form is made from the uncorrected request.
        const Plan plan = imageCreatePlan(correctText(request), request.toLower());
        // Fatal, because the next line reads the first step.
        ASSERT_EQ(plan.steps.size(), 1) << row.request;
        const QString savePath = plan.steps.first().args.value("save_path").toString();
        // Title, eight digits, six digits, four hex digits and the extension, between anchors so
        // that nothing may come before or after. For the cat row the name starts with "cat_" and
        // ends in ".jpg". The folder is escaped because it may hold characters with a meaning in a
        // pattern.
        const QRegularExpression shape("^" + QRegularExpression::escape(media + "/" + row.title)
                                       + "_\\d{8}_\\d{6}_[0-9a-f]{4}\\." + row.extension + "$");
        EXPECT_TRUE(shape.match(savePath).hasMatch()) << savePath.toStdString();
        // Takes the part after the last slash, which is what the summary shows.
        const QString fileName = savePath.section('/', -1);
        // The path filled in comes from the plan itself, so this comparison cannot catch a wrong
        // one; the pattern check above does that. What it proves is that the summary names the
        // same file as the step.
        EXPECT_EQ(planJson(plan).toStdString(),
                  QString::fromUtf8(row.expected).replace("{SAVE}", savePath).replace("{FILE}", fileName).toStdString())
            << row.request;
    }
}

TEST_F(RepairPlansTest, MediaOutputFolderFollowsTheSetting)
{
    // Read before the setting is changed, so this is the default folder.
    EXPECT_EQ(MediaConfig::outputDir(), media);
    MediaConfig::outputDirSetting.set(testHome.path("Pictures/out"));
    // The second call gives the new folder, so the setting takes effect at once and the first
    // answer is not kept.
    EXPECT_EQ(MediaConfig::outputDir(), testHome.path("Pictures/out"));
}

TEST_F(RepairPlansTest, RouteLineOfABrowserRepairHidesAPassword)
{
    const QString request = "fix the browser, it is blank. my password is hunter2secret";
    // The plan is not used; the call is made for the log line, which quotes the request.
    webBrowserRepairPlan(request, request.toLower());
    // Entries come newest first, so this is the line just written.
    const QString line = StudioLog::entries().first().message;
    // Only the start is compared, since the end of the request is where the text is altered. It
    // shows that the harmless part is still logged.
    EXPECT_TRUE(line.startsWith("Intent route: webBrowserRepair — fix the browser")) << line.toStdString();
    EXPECT_FALSE(line.contains("hunter2secret")) << line.toStdString();
}

} // namespace
