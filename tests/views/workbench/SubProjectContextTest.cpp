/*
 * Checks how an optional project entry and an optional open folder are turned into the active
 * path, the Windows flag and the tree to show. The path and Windows rules run through tables of
 * cases over small folders made on disk, with SCOPED_TRACE naming the case that fails. The tree is
 * checked by comparing text dumps, so two trees built separately count as equal when their entries
 * are.
 */
#include "views/workbench/SubProjectContext.h"

#include "support/InstalledStudioFixture.h"
#include "support/FileTreeDump.h"
#include "support/ProjectFolder.h"

#include "services/distribution/WindowsDeploymentService.h"
#include "services/distribution/WindowsPortContext.h"
#include "services/workspace/ProjectFilesTree.h"

namespace {

class SubProjectContextTest : public InstalledStudioFixture {
protected:
    // The type defaults to apple_app, so the path cases need to give a path alone.
    static SubProjectEntry entry(const QString& path, const QString& type = "apple_app")
    {
        return SubProjectEntry{"Entry", path, type, {}};
    }
};

TEST_F(SubProjectContextTest, ActiveProjectPathFollowsTheXcodeProjectOrKeepsTheStoredPath)
{
    const QString atEntry = makeProjectFolder(projects + "/Direct", {{"project.yml", "name: Direct\n"}});
    const QString oneDown = makeProjectFolder(projects + "/Wrapper", {{"App/App.xcodeproj/project.pbxproj", "x"}});
    const QString twoDown = makeProjectFolder(projects + "/Deep", {{"ios/Shop/project.yml", "name: Shop\n"}});
    const QString tooDeep = makeProjectFolder(projects + "/Deeper", {{"a/b/c/project.yml", "name: C\n"}});
    const QString plain = makeProjectFolder(projects + "/Plain", {{"main.py", "print()\n"}});

    struct Case {
        const char* what;
        std::optional<SubProjectEntry> active;
        std::optional<QUrl> root;
        std::optional<QString> expected;
    };
    // The search goes two folders deep: Deep/ios/Shop is found, while Deeper/a/b/c is not. When
    // nothing is found, an entry still yields its stored path character for character, with "/./"
    // and "//" kept, but an open folder yields no path at all.
    const QList<Case> cases{
        {"Xcode project at the entry", entry(atEntry), std::nullopt, atEntry},
        {"one level down", entry(oneDown), std::nullopt, oneDown + "/App"},
        {"two levels down", entry(twoDown), std::nullopt, twoDown + "/ios/Shop"},
        {"three levels down is out of reach: the stored path, unnormalised", entry(tooDeep + "/./"), std::nullopt,
         tooDeep + "/./"},
        {"plain entry: the stored path", entry(projects + "//Plain"), std::nullopt, projects + "//Plain"},
        {"the entry wins over the open folder", entry(plain), QUrl::fromLocalFile(atEntry), plain},
        {"no entry, Xcode workspace folder", std::nullopt, QUrl::fromLocalFile(oneDown), oneDown + "/App"},
        {"no entry, plain workspace folder", std::nullopt, QUrl::fromLocalFile(plain), std::nullopt},
        {"no entry, no folder", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SubProjectContext::resolveActiveProjectPath(c.active, c.root), c.expected);
    }
}

TEST_F(SubProjectContextTest, WindowsTestTakesTheDeclaredKindOrAPortFolder)
{
    const QString apple = makeProjectFolder(projects + "/Apple", {{"main.swift", "x"}});
    const QString ported = makeProjectFolder(projects + "/Ported", {{"Windows/src/readme.txt", "x"}});
    const QString lowerCase = makeProjectFolder(projects + "/Lower", {{"windows/readme.txt", "x"}});

    struct Case {
        const char* what;
        QString path;
        QString type;
        bool windows;
    };
    // Either a declared kind or a folder named exactly Windows is enough. The kind matches in
    // mixed case too, as in Mobile-MAUI, while the folder name does not. Ported/Sources is not
    // created on disk, yet it counts because the folder around it holds the port.
    const QList<Case> cases{
        {"declared Windows kind without a port", apple, "windows_csharp", true},
        {"declared MAUI kind", apple, "Mobile-MAUI", true},
        {"declared dotnet kind", apple, "dotnet_tool", true},
        {"Apple kind without a port", apple, "apple_app", false},
        {"Apple kind with a port", ported, "apple_app", true},
        {"the port folder itself", ported + "/Windows", "", true},
        {"inside the port", ported + "/Windows/src", "", true},
        {"beside the port", ported + "/Sources", "", true},
        {"a lower-case folder is no port", lowerCase, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowsDeploymentService::isWindowsProject(c.path, c.type), c.windows);
    }

    // The type comes back in lower case, and the flag is true because of the Windows folder
    // although the declared kind is an Apple one.
    const SubProjectContext context = SubProjectContext::resolve(entry(ported, "Apple_App"), std::nullopt);
    EXPECT_EQ(context.activeProjectPath, ported);
    EXPECT_EQ(context.activeProjectType, "apple_app");
    EXPECT_TRUE(context.isWindowsProject);
    // With neither an entry nor a folder, the result equals a default-built context, so callers
    // can compare against that to detect that no project is there.
    EXPECT_EQ(SubProjectContext::resolve(std::nullopt, std::nullopt), SubProjectContext());
}

TEST_F(SubProjectContextTest, PortIsWrittenForTheProjectAroundTheWindowsFolder)
{
    // This folder is not created, so the answer has to come from the path text. Windows/src/Pages
    // is cut back to the part before Windows, and "/./" is normalised away.
    const QString app = projects + "/App";
    for (const QString& path : {app, app + "/Windows", app + "/Windows/src/Pages", app + "/./"})
        EXPECT_EQ(WindowsPortContext::projectPathOf(path), app) << path.toStdString();
}

// The column shows what is on disk: an Xcode project's files beside its own (what the agent
// wrote), and no target node standing for a folder of the target's name.
// A project the workspace's tree does not list gets the Files tree's own tree: the
// navigator with the other files beside it for an Xcode project, the plain tree else.
TEST_F(SubProjectContextTest, TreeIsTheFilesTreeOfTheNormalisedFolder)
{
    const QString shop = makeProjectFolder(projects + "/Shop", {{"project.yml", "name: Shop\ntargets:\n  Shop:\n    sources: [Sources]\n"},
                                                                {"Sources/App.swift", "x"},
                                                                {"notes.md", "x"},
                                                                {"__pycache__/m.pyc", "x"}});
    const FileTreeNode::Ptr xcode = SubProjectContext::loadTree(shop);
    EXPECT_TRUE(ProjectFilesTree::isNavigatorTree(xcode));
    // The two trees are separate builds with different nodes. The dumps compare their contents,
    // where comparing pointers would fail.
    EXPECT_EQ(dumpTree(xcode), dumpTree(ProjectFilesTree::build(shop).tree));

    // build/x must be missing from the dump, and the "/./" passed below must leave no trace in the
    // root's name or in the paths.
    const QString plain = makeProjectFolder(projects + "/Plain", {{"src/main.py", "x"}, {"build/x", "x"}});
    EXPECT_EQ(dumpTree(SubProjectContext::loadTree(projects + "/./Plain")),
              "+Plain Plain/\n"
              "  src src/\n"
              "    src/main.py main.py\n");
}

} // namespace
