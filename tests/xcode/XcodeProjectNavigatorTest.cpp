/*
 * Builds small project folders on disk and checks what XcodeProjectNavigator makes of them:
 * targets, project root, navigator tree and file icons. For the tree, targets come from
 * project.yml when there is one, otherwise from the project file inside the bundle, and with
 * neither from a folder named Sources. Trees are compared as text through dumpTree, one row per
 * node, so order, nesting, names and icons are pinned together. A project file that cannot be read
 * must give no tree and a reason.
 */
#include "services/xcode/XcodeProjectNavigator.h"

#include "support/FileTreeDump.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using XcodeProjectNavigator::TargetInfo;

class XcodeProjectNavigatorTest : public ::testing::Test {
protected:
    QTemporaryDir temp;

    QString at(const QString& relative) const { return temp.path() + u'/' + relative; }
    // A path ending in "/" is a folder; anything else a file with `text`.
    void make(const QStringList& paths, const QByteArray& text = "x") const
    {
        // The files of one call share the same text, so a file with special content needs a call
        // of its own. Parent folders are not made here, so writeTestFile has to create them. A
        // failed assertion leaves make but not the calling test.
        for (const QString& path : paths) {
            if (path.endsWith(u'/'))
                ASSERT_TRUE(QDir().mkpath(at(path)));
            else
                ASSERT_TRUE(writeTestFile(at(path), text));
        }
    }
    // The answer relative to the temporary folder, "none" for none.
    QString preferred(const QString& folder) const
    {
        // The root comes back under a random temporary path; made relative, it can be compared
        // with fixed text. "none" keeps a missing root apart from a root that is the folder
        // itself.
        const std::optional<QString> root = XcodeProjectNavigator::preferredXcodeRoot(at(folder));
        return root ? QDir(temp.path()).relativeFilePath(*root) : QStringLiteral("none");
    }
};

TEST_F(XcodeProjectNavigatorTest, TargetsAreReadLineByLineAsGeneratedProjectsWriteThem)
{
    struct Case {
        const char* name;
        QByteArray yml;
        // Expected in the order of the file; a target without a type line counts as "application".
        QList<TargetInfo> targets;
    };
    // The name is that of the folder my-cool-app, used by each case below, with its hyphens
    // dropped.
    const TargetInfo fallback{QStringLiteral("mycoolapp"), QStringLiteral("application"), {QStringLiteral("Sources")}};
    // Indentation decides: a header is a key at exactly two spaces with no blank in it. In the
    // case with Deep, My App and Tabbed, those three are passed over, so "type: tool" lands on
    // App, the last header seen. In the case with Early, the framework type and that path stand
    // before Kit and are still credited to it.
    const Case cases[] = {
        {"two targets",
         "name: App\ntargets:\n  App:\n    type: application\n    sources:\n      - path: Sources\n"
         "  AppTests:\n    type: bundle.unit-test\n    sources:\n      - path: Tests\n",
         {{"App", "application", {"Sources"}}, {"AppTests", "bundle.unit-test", {"Tests"}}}},
        {"a target's own settings end the list after that target",
         "targets:\n  App:\n    type: application\n    sources:\n      - path: Sources\n    settings:\n"
         "      base: {}\n  Later:\n    type: framework\n",
         {{"App", "application", {"Sources"}}}},
        {"settings before the targets do not stop the reading, schemes after them do",
         "settings:\n  base: {}\ntargets:\n  App:\n    sources:\n      - path: Sources\nschemes:\n  Other:\n",
         {{"App", "application", {"Sources"}}}},
        {"four spaces, a space in the key and a tab are no headers",
         "targets:\n  App:\n    Deep:\n  My App:\n\tTabbed:\n    type: tool\n",
         {{"App", "tool", {}}}},
        {"lines before the first header belong to the first target; empty paths add nothing",
         "targets:\n    type: framework\n    - path: Early\n  Kit:\n    - path:\n    - path:  Src \n",
         {{"Kit", "framework", {"Early", "Src"}}}},
        {"values keep their quotes and comments; every path line counts",
         "targets:\n  App:\n    type: \"application\" # main\n    resources:\n      - path: Res # art\n",
         {{"App", "\"application\" # main", {"Res # art"}}}},
        {"the short forms of sources: a flow list, a word with a comment, plain items below the key",
         "targets:\n  App:\n    sources: [Sources, \"Shared Code\"]\n  Kit:\n    sources: Kit # the kit\n"
         "  Tool:\n    sources:\n      - Tool\n      - path: Res\n        excludes:\n          - \"*.md\"\n"
         "      - 'More'\n    dependencies:\n      - target: Kit\n",
         {{"App", "application", {"Sources", "Shared Code"}},
          {"Kit", "application", {"Kit"}},
          {"Tool", "application", {"Tool", "Res", "More"}}}},
        {"carriage-return line ends find no targets and give the fallback",
         "targets:\r\n  App:\r\n    type: application\r\n", {fallback}},
        {"no targets at all give the fallback", "name: Empty\n", {fallback}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/my-cool-app");
        // Sources exists in each case, so whether the fallback appears depends on the yml text
        // alone.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Sources")));
        ASSERT_TRUE(writeTestFile(folder + QStringLiteral("/project.yml"), c.yml));
        EXPECT_EQ(XcodeProjectNavigator::parseTargets(folder), c.targets);
    }

    // Without "project.yml": one target named after the folder when it holds "Sources".
    make({"my-cool-app/Sources/", "plain-folder/"});
    EXPECT_EQ(XcodeProjectNavigator::parseTargets(at("my-cool-app")), QList<TargetInfo>{fallback});
    EXPECT_EQ(XcodeProjectNavigator::targetNames(at("my-cool-app")), QStringList{"mycoolapp"});
    // Without Sources there is no ground for a fallback target, and the answer is an empty list.
    EXPECT_TRUE(XcodeProjectNavigator::parseTargets(at("plain-folder")).isEmpty());
    EXPECT_TRUE(XcodeProjectNavigator::targetNames(at("plain-folder")).isEmpty());
}

TEST_F(XcodeProjectNavigatorTest, TheProjectRootIsTheFolderItselfOrTheBestChildThenGrandchild)
{
    make({"yml/project.yml", "yml/app/Demo.xcodeproj/", "bundle/Demo.xcodeproj/", "workspace/Demo.xcworkspace/",
          "package/Package.swift"});
    EXPECT_TRUE(XcodeProjectNavigator::isXcodeProject(at("yml")));
    EXPECT_TRUE(XcodeProjectNavigator::isXcodeProject(at("bundle")));
    // A workspace or a Swift package does not make a folder an Xcode project here; a project.yml
    // or an xcodeproj bundle does.
    EXPECT_FALSE(XcodeProjectNavigator::isXcodeProject(at("workspace")));
    EXPECT_FALSE(XcodeProjectNavigator::isXcodeProject(at("package")));
    EXPECT_FALSE(XcodeProjectNavigator::isXcodeProject(at("missing")));
    EXPECT_FALSE(XcodeProjectNavigator::preferredXcodeRoot(std::nullopt));

    // In ranks, aaa comes first by name and ios is created first, so neither order would give app.
    // In skipped, the projects under Docs and Pods are within the depth limit, so an answer of
    // none shows that these folders were not entered.
    make({"ranks/ios/project.yml", "ranks/app/project.yml", "ranks/aaa/project.yml",
          "cased/iOS/project.yml", "cased/App/project.yml",
          "child-first/zzz/project.yml", "child-first/app/inner/project.yml",
          "too-deep/a/b/c/project.yml",
          "skipped/Docs/x/project.yml", "skipped/Pods/x/project.yml", "skipped/build/project.yml",
          "skipped/node_modules/project.yml", "skipped/.hidden/project.yml",
          "other-case/Build/project.yml", "mac/mac/project.yml", "mac/other/project.yml"});
    const struct {
        const char* folder;
        const char* root;
    } cases[] = {
        {"yml", "yml"},                          // itself, though a child holds a bundle
        {"ranks", "ranks/app"},                  // "app" before "ios" before any other name
        {"cased", "cased/App"},                  // ranks compare in lower case
        {"child-first", "child-first/zzz"},      // every child before any grandchild
        {"too-deep", "none"},                    // two levels down at most
        {"skipped", "none"},                     // skipped and hidden folders are never entered
        {"other-case", "other-case/Build"},      // only "build" itself is skipped
        {"mac", "mac/mac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preferred(QLatin1String(c.folder)), QLatin1String(c.root)) << c.folder;
}

TEST_F(XcodeProjectNavigatorTest, TheNavigatorTreeShowsTargetsFoldersBundleAndMainFiles)
{
    // Widget stands before App in the yml, but the rows are sorted by name, so App comes first.
    // Shared belongs to both targets.
    make({"P/project.yml"},
         "targets:\n  Widget:\n    type: app-extension\n    sources:\n      - path: Shared\n"
         "  App:\n    type: application\n    sources:\n      - path: Sources/App\n      - path: Shared\n"
         "      - path: Missing\n  Empty:\n    sources:\n      - path: Nowhere\n");
    // Several of these must stay out of the tree: build and .hidden below Sources/App, the
    // workspace, Info.plist and makefile.
    make({"P/Sources/App/Main.swift", "P/Sources/App/Notes.MD", "P/Sources/App/Makefile", "P/Sources/App/build/x.o",
          "P/Sources/App/.hidden", "P/Shared/Pods/", "P/Shared/icon.PNG", "P/Docs/Guide.pdf", "P/Windows/run.sh",
          "P/App.xcodeproj/project.pbxproj", "P/App.xcworkspace/", "P/README.md", "P/Info.plist", "P/makefile"});
    // Folders, targets and the bundle come before plain files, each part sorted without regard to
    // case. Shared shows twice, and its rows start with the target's name, App/Shared and
    // Widget/Shared, so they stay distinct. The path Missing leaves no row, while the target Empty
    // keeps its own with nothing below. README.md has doc.text here although Notes.MD has
    // doc.richtext, because the main files at the top carry icons of their own.
    EXPECT_EQ(dumpTree(XcodeProjectNavigator::buildTree(at("P"))),
              "+P P/ #folder.fill\n"
              "  +target:App App/ #app.fill *\n"
              "    +App/Sources/App App/ #folder.fill\n"
              "      +App/Sources/App/Main.swift Main.swift #swift\n"
              "      +App/Sources/App/Makefile Makefile #doc.text\n"
              "      +App/Sources/App/Notes.MD Notes.MD #doc.richtext\n"
              "    +App/Shared Shared/ #folder.fill\n"
              "      +App/Shared/Pods Pods/ #folder.fill {}\n"
              "      +App/Shared/icon.PNG icon.PNG #photo\n"
              "  App.xcodeproj App.xcodeproj/ #hammer.fill\n"
              "  +Docs Docs/ #book.closed.fill\n"
              "    +Docs/Guide.pdf Guide.pdf #doc.richtext.fill\n"
              "  +target:Empty Empty/ #app.fill * {}\n"
              "  +target:Widget Widget/ #shippingbox.fill *\n"
              "    +Widget/Shared Shared/ #folder.fill\n"
              "      +Widget/Shared/Pods Pods/ #folder.fill {}\n"
              "      +Widget/Shared/icon.PNG icon.PNG #photo\n"
              "  +Windows Windows/ #desktopcomputer\n"
              "    +Windows/run.sh run.sh #terminal\n"
              "  project.yml project.yml #gearshape.fill\n"
              "  README.md README.md #doc.text\n");
}

TEST_F(XcodeProjectNavigatorTest, NavigatorEdgesFallbackDocsAsAFileAndTheDepthLimit)
{
    // No "project.yml": one target named after the folder holding "Sources"; "Docs" as a
    // file sits among the files.
    make({"my-app/Sources/a.json", "my-app/Docs", "my-app/Package.swift", "my-app/build.sh"});
    // The Docs file has the same book icon as a Docs folder but no slash, and sorts between
    // build.sh and Package.swift with case ignored. build.sh shows doc.text at the top level,
    // where run.sh below Windows had the terminal icon.
    EXPECT_EQ(dumpTree(XcodeProjectNavigator::buildTree(at("my-app"))),
              "+my-app my-app/ #folder.fill\n"
              "  +target:myapp myapp/ #app.fill *\n"
              "    +myapp/Sources Sources/ #folder.fill\n"
              "      +myapp/Sources/a.json a.json #curlybraces\n"
              "  build.sh build.sh #doc.text\n"
              "  +Docs Docs #book.closed.fill\n"
              "  Package.swift Package.swift #doc.text\n");

    // Folders eight levels below a starting folder are shown, not listed.
    QString deep = QStringLiteral("deep/Sources");
    // Nine levels are made so that d8 has a child. Its missing list then comes from the depth
    // limit and not from an empty folder.
    for (int level = 1; level <= 9; ++level)
        deep += QStringLiteral("/d%1").arg(level);
    make({deep + QStringLiteral("/")});
    const FileTreeNode::Ptr tree = XcodeProjectNavigator::buildTree(at("deep"));
    FileTreeNode::Ptr node = tree->children()->at(0)->children()->at(0); // Sources, depth 0
    for (int depth = 1; depth <= 8; ++depth) {
        ASSERT_TRUE(node->children()) << depth;
        node = node->children()->at(0);
        // Of the nested folders d1 starts open, while d2 to d8 start closed.
        EXPECT_EQ(node->isExpanded(), depth <= 1) << depth;
    }
    EXPECT_EQ(node->name(), QStringLiteral("d8"));
    EXPECT_FALSE(node->children());
}

// A project that only its project file describes: a group with a folder, a group without
// one that holds itself, a products group, a target and a reference that climbs out.
constexpr char kProjectFile[] = R"(// !$*UTF8*$!
{
	archiveVersion = 1;
	objectVersion = 56;
	objects = {
/* Begin PBXFileReference section */
		F1 /* AppDelegate.swift */ = {isa = PBXFileReference; lastKnownFileType = sourcecode.swift; path = AppDelegate.swift; sourceTree = "<group>"; };
		F2 = {isa = PBXFileReference; path = Gone.swift; sourceTree = "<group>"; };
		F3 = {isa = PBXFileReference; explicitFileType = wrapper.application; path = App.app; sourceTree = BUILT_PRODUCTS_DIR; };
		F4 = {isa = PBXFileReference; name = "Read Me.md"; path = README.md; sourceTree = SOURCE_ROOT; };
		F5 = {isa = PBXFileReference; path = ../../../etc/passwd; sourceTree = "<group>"; };
		F6 = {isa = PBXFileReference; lastKnownFileType = folder.assetcatalog; path = Assets.xcassets; sourceTree = "<group>"; };
/* End PBXFileReference section */
		B1 = {isa = PBXBuildFile; fileRef = F1 /* AppDelegate.swift */; };
		B2 = {isa = PBXBuildFile; fileRef = F2; };
		G0 = {isa = PBXGroup; children = (G1, G2, G3, ); sourceTree = "<group>"; };
		G1 = {isa = PBXGroup; children = (F1, F2, F5, F6); path = App; sourceTree = "<group>"; };
		G2 = {isa = PBXGroup; children = (F3); name = Products; sourceTree = "<group>"; };
		G3 = {isa = PBXGroup; children = (F4, G3); name = Support; sourceTree = "<group>"; };
		S1 = {isa = PBXSourcesBuildPhase; files = (B1, B2); };
		T1 = {isa = PBXNativeTarget; buildPhases = (S1); name = App; productType = "com.apple.product-type.application"; };
		T2 = {isa = PBXNativeTarget; buildPhases = (); name = Kit; productType = "com.apple.product-type.framework"; };
		P1 = {isa = PBXProject; mainGroup = G0; targets = (T1, T2); };
	};
	rootObject = P1 /* Project object */;
}
)";

TEST_F(XcodeProjectNavigatorTest, WithoutProjectYmlTheProjectFileGivesTargetsAndGroupsAndWhatIsMissing)
{
    make({"P/App.xcodeproj/project.pbxproj"}, kProjectFile);
    // App/Gone.swift is left out on purpose though F2 names it, and notes.txt is on disk though no
    // reference names it.
    make({"P/App/AppDelegate.swift", "P/App/Assets.xcassets/Contents.json", "P/README.md", "P/notes.txt"});
    QString problem;
    // The rows trace the project file. AppDelegate.swift and Gone.swift show under target App by
    // way of S1, B1 and B2, and again under group G1. F5 climbs out with ../ and gets no row, and
    // the products group G2 is dropped. G3 lists itself as a child, and the walk must end there
    // instead of looping. The asset catalog is a folder shown without its contents. notes.txt has
    // no row, as the project does not refer to it.
    EXPECT_EQ(dumpTree(XcodeProjectNavigator::buildTree(at("P"), &problem)).toStdString(),
              "+P P/ #folder.fill\n"
              "  +target:App App/ #app.fill *\n"
              "    App/AppDelegate.swift AppDelegate.swift #swift\n"
              "    App/Gone.swift Gone.swift #exclamationmark.triangle.fill !\n"
              "  +target:Kit Kit/ #shippingbox.fill * {}\n"
              "  +App App/ #folder.fill *\n"
              "    App/AppDelegate.swift AppDelegate.swift #swift\n"
              "    App/Gone.swift Gone.swift #exclamationmark.triangle.fill !\n"
              "    App/Assets.xcassets Assets.xcassets/ #folder.fill\n"
              "  +Support Support/ #folder.fill *\n"
              "    Support/Read Me.md Read Me.md #doc.richtext\n"
              "  App.xcodeproj App.xcodeproj/ #hammer.fill\n");
    // A missing source is marked in its own row but is no fault of the project file, so the
    // problem text stays empty.
    EXPECT_TRUE(problem.isEmpty());
    const FileTreeNode::Ptr tree = XcodeProjectNavigator::buildTree(at("P"));
    // Child 3 is Support, after the targets App and Kit and the group App. Its row is titled by
    // the name in F4, "Read Me.md", but the url follows the path README.md from the project's
    // root, because the sourceTree is SOURCE_ROOT.
    EXPECT_EQ(tree->children()->at(3)->children()->at(0)->url().toLocalFile(), at("P/README.md"));

    // "project.yml", where there is one, says what the project is.
    make({"P/project.yml"}, "targets:\n  Gen:\n    sources: [App]\n");
    // The bundle from above is still there, so finding Gen shows which of the two descriptions
    // wins.
    EXPECT_TRUE(dumpTree(XcodeProjectNavigator::buildTree(at("P"))).contains(QLatin1String("  +target:Gen Gen/ #app.fill *\n")));
}

TEST_F(XcodeProjectNavigatorTest, AProjectFileThatCannotBeReadGivesNoTreeAndSaysWhy)
{
    const struct {
        const char* what;
        QByteArray text; // none: no project file in the bundle
        const char* says;
    } cases[] = {
        {"cut short", QByteArray(kProjectFile).left(600), "damaged (line"},
        {"not a list", "{ objects = { A = {isa = PBXGroup;}; }; rootObject = ", "damaged (line 1"},
        {"no project in it", "{ objects = {}; rootObject = P1; }", "names no project"},
        {"nested without end", QByteArray(100000, '('), "nested deeper"},
        {"no project file", {}, "has no project.pbxproj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString bundle = dir.path() + QStringLiteral("/App.xcodeproj");
        ASSERT_TRUE(QDir().mkpath(bundle));
        // An initializer of {} makes a null QByteArray, which differs from an empty one: it stands
        // for a bundle without a file, not for a file without text.
        if (!c.text.isNull()) {
            ASSERT_TRUE(writeTestFile(bundle + QStringLiteral("/project.pbxproj"), c.text));
        }
        QString problem;
        // Failure shows as a null tree plus a reason that starts with the bundle's name. Of the
        // rest just a fragment is compared, so the wording around it may change.
        EXPECT_FALSE(XcodeProjectNavigator::buildTree(dir.path(), &problem));
        EXPECT_TRUE(problem.startsWith(QStringLiteral("App.xcodeproj: "))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QLatin1String(c.says))) << problem.toStdString();
    }
}

TEST(XcodeProjectNavigatorIcons, IconsFollowTheExtensionInLowerCase)
{
    // x.swiftx shows that the whole extension is compared and not its beginning. Makefile has no
    // extension and gets the same doc.text as an unknown one.
    const struct {
        const char* file;
        const char* icon;
    } cases[] = {
        {"a.swift", "swift"},       {"A.PDF", "doc.richtext.fill"}, {"Notes.MD", "doc.richtext"},
        {"c.yaml", "gearshape"},    {"d.yml", "gearshape"},         {"e.json", "curlybraces"},
        {"f.webp", "photo"},        {"g.JPEG", "photo"},            {"run.sh", "terminal"},
        {"Makefile", "doc.text"},   {"x.swiftx", "doc.text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XcodeProjectNavigator::iconForFile(QStringLiteral("/p/") + QLatin1String(c.file)),
                  QLatin1String(c.icon))
            << c.file;
}

} // namespace
