#include "services/files/PathOpener.h"
#include "services/files/PathOpenerSearch.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/LastProjectFolder.h"
#include "services/projects/ProjectDiscovery.h"
#include "app/PathOpenerRequestRules.h"
#include "services/workspace/WorkspaceSettings.h"
#include "support/InstalledStudioFixture.h"
#include "support/ScopedService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// An installed studio under a fresh home with a few projects, a data folder, a media
// folder and a personal folder. Paths in the tables use "$PROJECTS", "$DATA" and
// "$HOME".
class PathOpenerResolveTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        understanding.emplace(std::make_shared<PathOpener::RequestRules>(PathOpenerRequestRules::rules()));

        for (const char* folder : {"$PROJECTS/Demo/Demo.xcodeproj", "$PROJECTS/WeatherApp/WeatherApp.xcodeproj"})
            ASSERT_TRUE(QDir().mkpath(here(folder)));
        for (const char* file : {"$PROJECTS/Demo/project.yml", "$PROJECTS/Notes/recipes.md",
                                 "$PROJECTS/Blinker/Blinker.ino", "$PROJECTS/Alpha/budget.txt",
                                 "$PROJECTS/Beta/budget.txt", "$PROJECTS/d1/d2/d3/d4/fivedeep.txt",
                                 "$PROJECTS/d1/d2/d3/d4/d5/sixdeep.txt", "$PROJECTS/.hidden/stash.txt",
                                 "$DATA/cloud-temp/work/ledger.txt", "$HOME/elsewhere/ledger.txt",
                                 "$HOME/Documents/secretplan.txt", "$PROJECTS/VirovedAruzaz/Sources/core.swift"})
            ASSERT_TRUE(writeTestFile(here(file), "x"));
    }
    QString here(QString path) const
    {
        return path.replace("$PROJECTS", projects).replace("$DATA", data).replace("$HOME", testHome.home());
    }

    // A picture of `bytes` bytes in the media folder, modified `age` seconds ago.
    void writePicture(const QString& name, int bytes, int age)
    {
        const QString path = here("$DATA/media/") + name;
        ASSERT_TRUE(writeTestFile(path, QByteArray(bytes, 'p')));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    }

    std::string resolved(const char* request, const char* projectRoot = "") const
    {
        const auto target = PathOpener::resolve(QString::fromUtf8(request), here(QString::fromUtf8(projectRoot)));
        if (!target)
            return "none";
        return (target->path + " | " + target->application.value_or("-") + " | " + target->label).toStdString();
    }
    std::string expected(const char* path, const char* application) const
    {
        if (!path)
            return "none";
        const QString full = here(QString::fromUtf8(path));
        return (full + " | " + application + " | " + full.section(u'/', -1)).toStdString();
    }

    // Request understanding's rules, registered as in the application.
    std::optional<ScopedService<PathOpener::RequestRules>> understanding;
};

struct ResolveRow {
    const char* request;
    const char* projectRoot;
    const char* path; // nullptr: nothing resolved
    const char* application; // "-": the default handler
};

TEST_F(PathOpenerResolveTest, RequestsResolveToTheirTarget)
{
    const ResolveRow rows[] = {
        // A written path that exists, with the application its kind wants.
        {"open $PROJECTS/Notes/recipes.md", "", "$PROJECTS/Notes/recipes.md", "-"},
        {"please open $PROJECTS/Demo", "", "$PROJECTS/Demo", "Xcode"},
        {"open $PROJECTS/Notes in finder", "", "$PROJECTS/Notes", "Finder"},
        // A written path is held to the search's own bounds: outside the workspace, in a
        // personal folder or in the program's own source it is not opened (and the
        // words of the request find nothing there either).
        {"open $HOME/elsewhere/ledger.txt", "", nullptr, nullptr},
        {"open $HOME/Documents/secretplan.txt", "", nullptr, nullptr},
        {"open $PROJECTS/VirovedAruzaz/Sources/core.swift", "", nullptr, nullptr},
        // A bare file name is looked for in the project folders.
        {"open Blinker.ino", "", "$PROJECTS/Blinker/Blinker.ino", "Arduino IDE"},
        {"open demo.xcodeproj", "", "$PROJECTS/Demo/Demo.xcodeproj", "Xcode"},
        // Names: the folder beats the bundle inside it; an Xcode folder opens its
        // bundle in Xcode, named or not; another named application takes the folder.
        {"open Demo in xcode", "", "$PROJECTS/Demo/Demo.xcodeproj", "Xcode"},
        {"open my demo project", "", "$PROJECTS/Demo/Demo.xcodeproj", "Xcode"},
        {"open demo with vscode", "", "$PROJECTS/Demo", "Visual Studio Code"},
        {"open the weather app xcode", "", "$PROJECTS/WeatherApp/WeatherApp.xcodeproj", "Xcode"},
        {"open recipes in terminal", "", "$PROJECTS/Notes/recipes.md", "Terminal"},
        {"open blinker", "", "$PROJECTS/Blinker", "-"},
        // Equal scores: the entry met first in the walk wins.
        {"open budget", "", "$PROJECTS/Alpha/budget.txt", "-"},
        // Five levels below a root are searched, the sixth is not; hidden folders never.
        {"open fivedeep", "", "$PROJECTS/d1/d2/d3/d4/fivedeep.txt", "-"},
        {"open sixdeep", "", nullptr, nullptr},
        {"open stash", "", nullptr, nullptr},
        // The caller's project folder is searched when it lies inside the workspace;
        // a folder outside it or a personal folder is not.
        {"open ledger", "$DATA/cloud-temp/work", "$DATA/cloud-temp/work/ledger.txt", "-"},
        {"open ledger", "", nullptr, nullptr},
        {"open ledger", "$HOME/elsewhere", nullptr, nullptr},
        {"open secretplan", "$HOME/Documents", nullptr, nullptr},
        // Nothing to search for, nothing found, or a request of another route.
        {"open zebra", "", nullptr, nullptr},
        {"open it", "", nullptr, nullptr},
        {"open yes", "", nullptr, nullptr},
        {"open the file", "", nullptr, nullptr},
        {"   ", "", nullptr, nullptr},
        {"create a photo of a cat and open it", "", nullptr, nullptr},
    };
    for (const ResolveRow& row : rows)
        EXPECT_EQ(resolved(here(row.request).toUtf8().constData(), row.projectRoot), expected(row.path, row.application))
            << row.request << " in " << row.projectRoot;
}

TEST_F(PathOpenerResolveTest, TheFolderOpenedLastLeadsToItsNeighbours)
{
    ASSERT_TRUE(writeTestFile(here("$DATA/cloud-temp/clients/acme/invoice.txt"), "x"));
    EXPECT_EQ(resolved("open invoice"), "none");
    const ScopedService<LastProjectFolder> registered(std::make_shared<LastProjectFolder>(WorkspaceSettings::lastProjectPath));
    WorkspaceSettings::lastProjectPath.set(here("$DATA/cloud-temp/clients/other"));
    EXPECT_EQ(resolved("open invoice"), expected("$DATA/cloud-temp/clients/acme/invoice.txt", "-"));
}

TEST_F(PathOpenerResolveTest, AskingForWhatWasGeneratedOpensTheNewestUsablePicture)
{
    // Only pictures too small to be real: the request goes on to the name search.
    writePicture("broken.png", 8000, 10);
    EXPECT_EQ(resolved("the latest picture, preview it"), "none");

    writePicture("older.png", 9000, 300);
    writePicture("newer.jpg", 8001, 100);
    writePicture("notes.txt", 9000, 5);
    EXPECT_EQ(resolved("the latest picture, preview it"), expected("$DATA/media/newer.jpg", "-"));
    // A request to make a picture first is the media route's.
    EXPECT_EQ(resolved("generate an image of a boat and show it"), "none");
}

TEST_F(PathOpenerResolveTest, XcodeFallsBackToTheProjectLookup)
{
    // The project lookup corrects what the name search cannot match.
    ASSERT_TRUE(writeTestFile(here("$PROJECTS/Games/Pong2/project.yml"), "name: Pong2"));
    ASSERT_TRUE(QDir().mkpath(here("$PROJECTS/Games/Pong2/Pong2.xcodeproj")));
    PathOpener::RequestRules rules;
    rules.findProject = [this](const QString& name) -> std::optional<QString> {
        if (name == QLatin1String("pingpong"))
            return here("$PROJECTS/Games/Pong2");
        return std::nullopt;
    };
    const ScopedService<PathOpener::RequestRules> lookupOnly(std::make_shared<PathOpener::RequestRules>(rules));
    EXPECT_EQ(resolved("open pingpong in xcode"), expected("$PROJECTS/Games/Pong2/Pong2.xcodeproj", "Xcode"));
    EXPECT_EQ(resolved("open pingpong"), "none");
}

TEST_F(PathOpenerResolveTest, ScoresRewardNamesAndProjectMarkers)
{
    const struct {
        const char* path;
        const char* needle;
        int score;
    } rows[] = {
        {"$PROJECTS/Demo", "demo", 175},                     // exact + contains + token
        {"$PROJECTS/Demo/Demo.xcodeproj", "demo", 85},       // contains + token + bundle
        {"$PROJECTS/Weather-App", "weather app", 190},       // same letters and digits
        {"$PROJECTS/Demo/project.yml", "project", 83},       // contains + token + marker
        {"$PROJECTS/Blinker/Blinker.ino", "blinker", 83},
        {"$PROJECTS/Notes/recipes.md", "recipes", 75},
        {"$PROJECTS/Kit.framework/demo", "demo", 0},         // framework internals
        {"$PROJECTS/Alpha/Versions/demo", "demo", 0},
        {"$PROJECTS/Notes/x", "x", 0},                       // a one-letter name
        {"$HOME/elsewhere/demo", "demo", 0},                 // outside the workspace
        {"$PROJECTS/Documents/demo", "demo", 0},             // a personal folder's name
        {"$PROJECTS/Alpha", "budget", 0},                    // no match at all
    };
    for (const auto& row : rows) {
        const QString path = here(QString::fromUtf8(row.path));
        EXPECT_EQ(PathOpenerSearch::score(path, path.section(u'/', -1), QString::fromUtf8(row.needle)), row.score)
            << row.path << " for " << row.needle;
    }
}

TEST_F(PathOpenerResolveTest, PausedDiscoveryHidesTheStudiosOwnFolders)
{
    const QString path = here("$PROJECTS/vodozev-tools");
    ProjectDiscovery::discoveryPaused.set(false);
    EXPECT_EQ(PathOpenerSearch::score(path, "vodozev-tools", "tools"), 75);
    ProjectDiscovery::discoveryPaused.set(true);
    EXPECT_EQ(PathOpenerSearch::score(path, "vodozev-tools", "tools"), 0);
}

TEST_F(PathOpenerResolveTest, PreparingAnXcodeTarget)
{
    ASSERT_TRUE(writeTestFile(here("$PROJECTS/YmlOnly/project.yml"), "name: YmlOnly"));
    ASSERT_TRUE(QDir().mkpath(here("$PROJECTS/Plain")));
    ASSERT_TRUE(QDir().mkpath(here("$PROJECTS/Both/Both.xcworkspace")));
    const struct {
        const char* path;
        const char* target; // nullptr: none
    } rows[] = {
        {"$PROJECTS/Demo", "$PROJECTS/Demo/Demo.xcodeproj"},
        {"$PROJECTS/Demo/Demo.xcodeproj", "$PROJECTS/Demo/Demo.xcodeproj"},
        {"$PROJECTS/Both/Both.xcworkspace", "$PROJECTS/Both/Both.xcworkspace"},
        {"$PROJECTS/Notes/recipes.md", "$PROJECTS/Notes/recipes.md"},
        {"$PROJECTS/Plain", "$PROJECTS/Plain"},
        // No xcodegen on this machine: the folder itself.
        {"$PROJECTS/YmlOnly", "$PROJECTS/YmlOnly"},
        {"$PROJECTS/Missing", nullptr},
    };
    for (const auto& row : rows) {
        const auto target = PathOpener::prepareXcodeTarget(here(QString::fromUtf8(row.path)));
        EXPECT_EQ(target.value_or("none"), row.target ? here(QString::fromUtf8(row.target)) : QString("none"))
            << row.path;
    }
}

} // namespace
