/*
 * Checks how a folder is recognised as an Apple project and how a given path is resolved to the
 * project it means. The tests build real folders under the fixture's root and compare the returned
 * paths. Resolution can also write to disk, since a stale path may be replaced by a symbolic link,
 * so the last two tests look at the file system as well as at the result.
 */
#include "services/projects/AppleProjectFolder.h"

#include "ProjectsRootFixture.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class AppleProjectFolderTest : public ProjectsRootFixture {
protected:
    // A `project.yml` alone is enough to make the folder count as a project. The path is returned
    // even if the write failed, because `EXPECT_TRUE` records the failure and goes on.
    QString project(const QString& name)
    {
        EXPECT_TRUE(writeTestFile(root + "/" + name + "/project.yml", "name: x"));
        return root + "/" + name;
    }
};

TEST_F(AppleProjectFolderTest, XcodeArtifacts)
{
    struct Case {
        const char* file; // written inside the folder; "" for an empty folder
        bool artifacts;
    };
    // `App.xcodeproj.bak` shows that the extension must end the name, not just occur in it.
    const Case cases[] = {
        {"project.yml", true},
        {"Package.swift", true},
        {"App.xcodeproj/project.pbxproj", true},
        {"App.xcodeproj.bak", false},
        {"README.md", false},
        {"", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new folder for each case (F0, F1, ...), so that a marker from one case cannot make the
        // next one pass.
        const QString folder = root + "/F" + QString::number(n++);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (*c.file) {
            ASSERT_TRUE(writeTestFile(folder + "/" + c.file, "x"));
        }
        EXPECT_EQ(AppleProjectFolder::hasXcodeProjectArtifacts(folder), c.artifacts) << c.file;
    }
    EXPECT_FALSE(AppleProjectFolder::hasXcodeProjectArtifacts(root + "/Missing"));
}

TEST_F(AppleProjectFolderTest, ResolvesTheFolderThatHoldsTheProject)
{
    using AppleProjectFolder::resolveAppleProjectDirectory;
    const QString notes = project("Notes");
    EXPECT_EQ(resolveAppleProjectDirectory(notes), notes);
    // The projects folder with one project means that project.
    EXPECT_EQ(resolveAppleProjectDirectory(root), notes);
    // With two, the preferred name picks one by its letters and digits; none stays put.
    const QString recorder = project("Voice-Recorder");
    EXPECT_EQ(resolveAppleProjectDirectory(root), root);
    // Spaces and the hyphen drop out of the comparison, so " Voice Recorder " meets
    // "Voice-Recorder".
    EXPECT_EQ(resolveAppleProjectDirectory(root, QStringLiteral(" Voice Recorder ")), recorder);
    EXPECT_EQ(AppleProjectFolder::xcodeProjectDirectories(root), QStringList({notes, recorder}));
    // A folder without a project is not resolved elsewhere.
    ASSERT_TRUE(QDir().mkpath(root + "/Plain"));
    EXPECT_EQ(resolveAppleProjectDirectory(root + "/Plain"), root + "/Plain");
}

TEST_F(AppleProjectFolderTest, StalePathInTheSourceCheckoutIsLinkedToTheLiveProject)
{
    const QString notes = project("Notes");
    // Nothing has been created at this path. The project of the same name beside the checkout
    // folder is the one it should lead to.
    const QString stale = root + "/DUZIVE-Source/Notes";
    EXPECT_EQ(AppleProjectFolder::resolveAppleProjectDirectory(stale), notes);
    const QFileInfo link(stale);
    EXPECT_TRUE(link.isSymLink());
    // Both sides are made canonical, so a link somewhere in the path of the test root itself makes
    // no difference.
    EXPECT_EQ(QFileInfo(link.symLinkTarget()).canonicalFilePath(), QFileInfo(notes).canonicalFilePath());
}

TEST_F(AppleProjectFolderTest, AStalePathOutsideTheWritableRootsGetsTheSiblingButNoLink)
{
    const QString notes = project("Notes");
    const QString checkout = testHome.path("elsewhere/DUZIVE-Source");
    const QString stale = checkout + "/Notes";
    EXPECT_EQ(AppleProjectFolder::resolveAppleProjectDirectory(stale), notes);
    EXPECT_FALSE(QFileInfo::exists(checkout));
    // Asked separately because `exists()` follows links and would also be false for a link whose
    // target is missing.
    EXPECT_FALSE(QFileInfo(stale).isSymLink());
}

} // namespace
