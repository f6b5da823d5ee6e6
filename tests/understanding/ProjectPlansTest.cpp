/*
 * Checks that plain English requests become exact action plans: which steps, with which arguments,
 * in which order and under which summary. SetUp lays out two projects, one with a built app and
 * one without, because the plan for the same words depends on what is found on disk. Table rows
 * pair a request with the JSON text of its plan, and a loop builds each plan and compares it
 * whole. Rows of a table share one disk and some of them delete from it, so their order matters.
 * The last test reads the log lines that planning leaves behind.
 */
#include "services/understanding/LocalIntentRouterProjectPlans.h"
#include "services/understanding/LocalIntentRouter.h"

#include "models/ChatAttachment.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/projects/ProjectBuildStatus.h"
#include "services/projects/ProjectDiscovery.h"
#include "support/InstalledStudioFixture.h"
#include "support/PlanJson.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace LocalIntentRouter;

// An installed studio with two Xcode projects, one of them already built.
class ProjectPlansTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the lines below write under its projects folder and
        // test home.
        InstalledStudioFixture::SetUp();
        tone = xcodeProject("ToneGenerator");
        calculator = xcodeProject("BusinessCalculator");
        // A status request turns this file into a read_file step; one row deletes it to see that
        // step disappear.
        ASSERT_TRUE(writeTestFile(tone + "/Sources/Services/ToneEngine.swift", "struct ToneEngine {}"));
        // An empty folder is enough for ToneGenerator to count as built. BusinessCalculator gets
        // none, so "run it" needs a build step there and not for ToneGenerator.
        ASSERT_TRUE(QDir().mkpath(testHome.home() + "/Library/Developer/Xcode/DerivedData/ToneGenerator-bxqz/Build/"
                                                   "Products/Debug/ToneGenerator.app"));
    }

    // Makes a folder that passes for an Xcode project: a project.yml with the name and an
    // .xcodeproj folder that stays empty.
    QString xcodeProject(const QString& name)
    {
        const QString dir = projects + "/" + name;
        // EXPECT and not ASSERT: a fatal assertion can only stand in a function that returns void,
        // and this one returns the path.
        EXPECT_TRUE(writeTestFile(dir + "/project.yml", "name: " + name.toUtf8()));
        EXPECT_TRUE(QDir().mkpath(dir + "/" + name + ".xcodeproj"));
        return dir;
    }
    // No file is written. The attachment is only a URL under the test root, so a planner has just
    // its name and the folder flag to go by.
    ChatAttachment attachment(const QString& relative, bool folder = false) const
    {
        return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(testHome.path(relative)), folder};
    }
    // The expected JSON with {P} for the projects folder and {R} for the test root.
    QString expand(const char* expected) const
    {
        // The folders are known only at run time, so the tables hold placeholders. "none" has no
        // placeholder and passes through unchanged.
        return QString::fromUtf8(expected).replace("{P}", projects).replace("{R}", testHome.root());
    }

    // Absolute folder paths; many rows pass one of them as the current project root.
    QString tone, calculator;
};

TEST_F(ProjectPlansTest, FindBuiltAppLooksInDerivedDataByNamePrefix)
{
    // The build folder has a suffix after the project name, here "-bxqz", so a lookup by the exact
    // name would miss it.
    EXPECT_EQ(ProjectBuildStatus::findBuiltApp(tone),
              testHome.home()
                  + "/Library/Developer/Xcode/DerivedData/ToneGenerator-bxqz/Build/Products/Debug/ToneGenerator.app");
    // This project exists on disk but has no build folder, which is a plain "not built" and no
    // error.
    EXPECT_EQ(ProjectBuildStatus::findBuiltApp(calculator), std::nullopt);
    // Eight letters are enough: "tonegene" matches a longer folder name too.
    EXPECT_TRUE(ProjectBuildStatus::findBuiltApp(projects + "/ToneGeneratorPro").has_value());
}

// The plan is kept as a function and not as a result, so that the loop builds it only after the
// rows before it have had their effect on the disk.
struct PlanRow {
    const char* label;
    std::function<std::optional<Plan>()> build;
    const char* expected; // planJson form, or "none"
};

TEST_F(ProjectPlansTest, RequestsGiveWholePlans)
{
    // The planner wants one prompt in three forms: as typed, in lower case and through
    // correctText. Deriving them here keeps them from drifting apart.
    auto run = [&](const QString& prompt, const QString& root) {
        return runItPlan(prompt, prompt.toLower(), correctText(prompt), root);
    };
    // This planner takes no corrected text. Attachments default to none for the rows that are only
    // about words.
    auto status = [&](const QString& prompt, const QString& root, const QList<ChatAttachment>& attachments = {}) {
        return projectStatusPlan(prompt, prompt.toLower(), root, attachments);
    };
    auto xcode = [&](const QString& prompt, const QString& root) {
        return openInXcodePlan(prompt, prompt.toLower(), correctText(prompt), root);
    };
    // No root is passed here, so the project has to be found from the words alone.
    auto open = [&](const QString& prompt) { return openProjectPlan(prompt, prompt.toLower(), correctText(prompt)); };

    // The verb picks the last step: "run it" ends in xcode_run, while "launch" and "start" end in
    // launch_mac_app. A build_project step comes first when no built app is found. File transfers
    // drop the quotes around the source, trim the destination and leave "~" as typed; "copy
    // notes.txt onto the desktop" gives no plan.
    const PlanRow rows[] = {
        {"delete", [&] { return deleteProjectPlan("delete the business calculator app", "delete the business calculator app"); },
         R"J({"steps":[["delete_path",{"path":"{P}/BusinessCalculator"}]],"summary":"Delete project BusinessCalculator"})J"},
        {"delete of an unknown project", [&] { return deleteProjectPlan("delete the pizza oven project", ""); }, "none"},
        {"run it, already built", [&] { return run("run it", tone); },
         R"J({"steps":[["open_xcode",{"path":"{P}/ToneGenerator","query":"ToneGenerator"}],["xcode_run",{"path":"{P}/ToneGenerator"}]],"summary":"Run ToneGenerator in Xcode"})J"},
        {"run it, not built yet", [&] { return run("run it", calculator); },
         R"J({"steps":[["build_project",{"path":"{P}/BusinessCalculator","project_type":"apple_app"}],["open_xcode",{"path":"{P}/BusinessCalculator","query":"BusinessCalculator"}],["xcode_run",{"path":"{P}/BusinessCalculator"}]],"summary":"Build and run BusinessCalculator in Xcode"})J"},
        {"launch, not built yet", [&] { return run("launch the app", calculator); },
         R"J({"steps":[["build_project",{"path":"{P}/BusinessCalculator","project_type":"apple_app"}],["launch_mac_app",{"path":"{P}/BusinessCalculator"}]],"summary":"Build and launch BusinessCalculator"})J"},
        {"launch, built", [&] { return run("please start the app", tone); },
         R"J({"steps":[["launch_mac_app",{"path":"{P}/ToneGenerator"}]],"summary":"Launch ToneGenerator"})J"},
        {"run with an edit is no run", [&] { return run("add a dark mode button and change the title", tone); }, "none"},
        {"copy with quotes", [&] { return fileTransferPlan("copy 'notes.txt' to ~/Desktop", "", "copy"); },
         R"J({"steps":[["copy_file",{"from":"notes.txt","to":"~/Desktop"}]],"summary":"Copy notes.txt → ~/Desktop"})J"},
        {"move a file", [&] { return fileTransferPlan("Move the file \"a b.pdf\" to /tmp/archive ", "", "move"); },
         R"J({"steps":[["move_file",{"from":"a b.pdf","to":"/tmp/archive"}]],"summary":"Move a b.pdf → /tmp/archive"})J"},
        {"copy without a destination", [&] { return fileTransferPlan("copy notes.txt onto the desktop", "", "copy"); },
         "none"},
        {"status with pictures and a folder",
         [&] {
             // Four attachments give two analyze_image steps: the folder and the text file are
             // passed over, and "PNG" in capitals still counts as a picture. The prompt itself
             // becomes the question put to each picture.
             return status("is the tone generator done?", tone,
                           {attachment("shot1.PNG"), attachment("shots", true), attachment("notes.txt"),
                            attachment("shot2.heic")});
         },
         R"J({"steps":[["read_file",{"path":"{P}/ToneGenerator/Sources/Services/ToneEngine.swift"}],["build_project",{"path":"{P}/ToneGenerator","project_type":"apple_app"}],["analyze_image",{"path":"{R}/shot1.PNG","question":"is the tone generator done?"}],["analyze_image",{"path":"{R}/shot2.heic","question":"is the tone generator done?"}]],"summary":"Verify ToneGenerator build + source"})J"},
        {"status of a project without its engine source",
         [&] {
             // Runs when the loop gets here, after the row above has used the file. The read_file
             // step goes, while the build step and the summary stay the same.
             QFile::remove(tone + "/Sources/Services/ToneEngine.swift");
             return status("is the tone generator done?", tone);
         },
         R"J({"steps":[["build_project",{"path":"{P}/ToneGenerator","project_type":"apple_app"}]],"summary":"Verify ToneGenerator build + source"})J"},
        {"no status question", [&] { return status("what is the weather like", tone); }, "none"},
        {"open in xcode and run, resolved", [&] { return xcode("open the project in xcode and run it", tone); },
         R"J({"steps":[["open_xcode",{"path":"{P}/ToneGenerator","query":"ToneGenerator"}],["open_item",{"application":"Xcode","path":"{P}/ToneGenerator"}],["xcode_run",{"path":"{P}/ToneGenerator"}]],"summary":"Open ToneGenerator in Xcode and Run"})J"},
        {"open a project", [&] { return open("open business calculator"); },
         R"J({"steps":[["open_item",{"path":"{P}/BusinessCalculator"}]],"summary":"Open BusinessCalculator"})J"},
        {"open a project and run", [&] { return open("open business calculator and run"); },
         R"J({"steps":[["open_item",{"path":"{P}/BusinessCalculator"}],["open_xcode",{"path":"{P}/BusinessCalculator","query":"business calculator"}],["xcode_run",{"path":"{P}/BusinessCalculator"}]],"summary":"Open BusinessCalculator in Xcode and Run"})J"},
        {"open an unknown project", [&] { return open("open the pizza oven"); }, "none"},
        // Last: without any project on disk nothing resolves.
        {"open in xcode and run, unresolved",
         [&] {
             // A row placed after this one would find no project at all. With no folder to name,
             // both steps carry the query "project" in place of a path.
             QDir(projects).removeRecursively();
             return xcode("open project in xcode and run", "");
         },
         R"J({"steps":[["open_xcode",{"query":"project"}],["xcode_run",{"query":"project"}]],"summary":"Open project in Xcode and Run"})J"},
    };
    // The comparison is on text, so the argument keys in the tables must stand in alphabetical
    // order. A row that differs is reported by its label and the loop goes on.
    for (const PlanRow& row : rows)
        EXPECT_EQ(planJson(row.build()).toStdString(), expand(row.expected).toStdString()) << row.label;
}

TEST_F(ProjectPlansTest, GameRequestsGiveWholePlans)
{
    // The folder is not created here; the plans only name it.
    const QString games = projects + "/Games";
    auto game = [&](const QString& prompt, const QString& root = {}) {
        return gameStudioPlan(prompt, prompt.toLower(), correctText(prompt), root);
    };
    // The new-game plan: scaffold into the games folder, then build, document and open the game folder.
    auto newGame = [](const char* engine, const char* name, const char* request) {
        // Markers are filled by number, not by position, and all in one call, so text in the
        // request cannot be taken for a marker. The whole request lands in "genre". With
        // "unity_3d" and "UnityPlatformer" the later steps point at {G}/UnityPlatformer; {G}
        // itself is left for the loop to fill.
        return QString(R"J({"steps":[["scaffold_3d_game",{"engine":"%1","genre":"%3","name":"%2","path":"{G}"}],["build_game",{"engine":"%1","path":"{G}/%2"}],["generate_project_docs",{"path":"{G}/%2"}],["open_item",{"path":"{G}/%2"}]],"summary":"Create playable %1 game (%2) + build + open"})J")
            .arg(engine, name, request)
            .toStdString();
    };
    // The expected text is a std::string because newGame builds it at run time; a const char* into
    // that result would dangle.
    struct GameRow {
        const char* request;
        const char* projectRoot;
        std::string expected;
    };
    // Names come from the request without its verb and small words: "build me a snake game" gives
    // SnakeGame. An import takes its name from the file, so mario.nes gives MarioNes, and without
    // a path there is no plan. ROM steps use the project root when one is given and the games
    // folder otherwise, as the debug row shows.
    const GameRow rows[] = {
        {"make a racing game", "",
         R"J({"steps":[["scaffold_3d_game",{"engine":"godot_3d","genre":"make a racing game","name":"RacingGame","path":"{G}"}],["build_game",{"engine":"godot_3d","path":"{G}/RacingGame"}],["generate_project_docs",{"path":"{G}/RacingGame"}],["open_item",{"path":"{G}/RacingGame"}]],"summary":"Create playable godot_3d game (RacingGame) + build + open"})J"},
        {"build me a snake game", "", newGame("pacman_2d", "SnakeGame", "build me a snake game")},
        {"create a csharp shooter game", "", newGame("windows_csharp", "CsharpShooterGame", "create a csharp shooter game")},
        {"create a unity platformer", "", newGame("unity_3d", "UnityPlatformer", "create a unity platformer")},
        {"make a browser game", "", newGame("web_3d", "RovevovovareRurEvirori", "make a browser game")},
        {"make a pygame tetris", "", newGame("2d_game", "Tetris", "make a pygame tetris")},
        {"make a nes platformer", "", newGame("nes_rom_studio", "NesPlatformer", "make a nes platformer")},
        {"import rom ~/Downloads/mario.nes", "",
         R"J({"steps":[["import_rom",{"games_root":"{G}","name":"MarioNes","path":"~/Downloads/mario.nes"}]],"summary":"Import ROM into Game ROM Studio project"})J"},
        {"import the mario rom", "", "none"},
        // ROM words come before the engine choice.
        {"make a 6502 assembly game", "",
         R"J({"steps":[["scaffold_rom_studio",{"genre":"make a 6502 assembly game","name":"6502AssemblyGame","path":"{G}"}]],"summary":"Create Game ROM Studio project (6502 → .nes)"})J"},
        {"build rom for my mario game", "/work/Space",
         R"J({"steps":[["build_rom",{"path":"/work/Space"}]],"summary":"Build .nes from assembly source"})J"},
        {"debug rom of the snake game", "",
         R"J({"steps":[["debug_rom",{"path":"{G}"}]],"summary":"Debug ROM with CPU overlay"})J"},
        {"play rom of my snake game", "/work/Space",
         R"J({"steps":[["run_rom",{"path":"/work/Space"}]],"summary":"Run ROM in internal emulator"})J"},
        {"what is the weather like", "", "none"},
    };
    for (const GameRow& row : rows)
        EXPECT_EQ(planJson(game(row.request, row.projectRoot)).toStdString(),
                  QString::fromStdString(row.expected).replace("{G}", games).toStdString())
            << row.request;
}

TEST_F(ProjectPlansTest, RouteLinesNameTheProject)
{
    // Both plans are thrown away; the calls are made for the log lines they write.
    openProjectPlan("open business calculator", "open business calculator", "open business calculator");
    gameStudioPlan("make a racing game", "make a racing game", "make a racing game", {});
    const QList<StudioLogEntry> entries = StudioLog::entries(); // newest first
    // Stops the test here if a line is missing, since entries 0 and 1 are read next.
    ASSERT_GE(entries.size(), 2);
    // The earlier call sits at index 1. This holds only while planning the game adds a single log
    // line.
    EXPECT_EQ(entries[1].message, "Intent route: openProject.BusinessCalculator — open business calculator");
    EXPECT_EQ(entries[0].message, "Intent route: gameStudio.godot_3d — make a racing game");
    EXPECT_EQ(entries[0].level, "INFO");
}

} // namespace
