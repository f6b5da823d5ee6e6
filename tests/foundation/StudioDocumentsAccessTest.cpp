#include "foundation/DuziveInstallLayoutFixture.h"

#include "support/ScriptedDialogs.h"
#include "services/foundation/DocumentsLaunchGate.h"
#include "services/foundation/StudioDocumentsAccess.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include "platform/UserDefaults.h"

using namespace DuziveInstallLayout;

class InstallChooserTest : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        DocumentsLaunchGate::resetForTesting();
        // A small stand-in for the running application's bundle.
        bundle = testHome.path("build/DUZIVE.app");
        writeFile(bundle + "/duzive", "#!/bin/sh\n");
        QFile::setPermissions(bundle + "/duzive", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(bundle + "/lib/libx.so", "lib");
        QFile::link("lib/libx.so", bundle + "/libx.so");
        RunningBundle::overrideForTesting(bundle, "3.1");
    }
    void TearDown() override
    {
        DocumentsLaunchGate::resetForTesting();
        DuziveInstallLayoutFixture::TearDown();
    }

    void panel(std::optional<QString> folder) { dialogs->answerOpenFolder(std::move(folder)); }

    QString bundle;
    ScriptedDialogs::Scope dialogs;
};

TEST_F(InstallChooserTest, ChosenFolderGetsInstallAndLayout)
{
    const QString parent = testHome.path("disk");
    makeDir(parent);
    panel(parent);
    ASSERT_TRUE(StudioDocumentsAccess::requestFolderAccess());
    const auto asked = dialogs->asked(ScriptedDialogs::Kind::OpenFolder);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().title, "Choose where DUZIVE and all projects will live.");
    EXPECT_EQ(asked.front().startFolder, home());
    EXPECT_EQ(asked.front().buttons, QStringList{"Select Install Location"});

    const QString root = parent + "/DUZIVE";
    const auto layout = cached();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->installRoot, root);
    EXPECT_EQ(layout->appBundlePath, root + "/DUZIVE.app");
    EXPECT_EQ(layout->projectsPath, root + "/Projects");
    EXPECT_EQ(layout->dataPath, root + "/Data");
    EXPECT_EQ(layout->installedVersion, "3.1");
    EXPECT_TRUE(isUsable());

    // The copy keeps the executable bit and recreates links as links.
    EXPECT_TRUE(QFileInfo(root + "/DUZIVE.app/duzive").isExecutable());
    EXPECT_TRUE(QFileInfo(root + "/DUZIVE.app/libx.so").isSymLink());
    EXPECT_EQ(readFile(root + "/DUZIVE.app/libx.so"), "lib");

    // Every path derived afterwards uses the new install, the boundary included.
    EXPECT_EQ(projectsRoot(), root + "/Projects");
    EXPECT_FALSE(WorkspaceBoundaryGuard::isOutsideWorkspace(root + "/Projects/App"));
}

TEST_F(InstallChooserTest, ExistingBundleIsKept)
{
    const QString root = testHome.path("disk/DUZIVE");
    writeFile(root + "/DUZIVE.app/duzive", "older");
    panel(testHome.path("disk"));
    ASSERT_TRUE(StudioDocumentsAccess::requestFolderAccess());
    EXPECT_EQ(readFile(root + "/DUZIVE.app/duzive"), "older");
    EXPECT_EQ(cached()->appBundlePath, root + "/DUZIVE.app");
}

TEST_F(InstallChooserTest, CancelWritesNothing)
{
    panel(std::nullopt);
    EXPECT_FALSE(StudioDocumentsAccess::requestFolderAccess());
    EXPECT_FALSE(cached());
    EXPECT_FALSE(QFileInfo::exists(appSupportDirectory() + "/install-layout.json"));
}

TEST_F(InstallChooserTest, UncreatableInstallFolderLeavesPreviousLayout)
{
    const auto previous = installAt(testHome.path("old/DUZIVE"));
    // A plain file where the parent folder should be: nothing can be made inside it,
    // whatever the user's rights.
    const QString notAFolder = testHome.path("file");
    writeFile(notAFolder);
    panel(notAFolder);
    EXPECT_FALSE(StudioDocumentsAccess::requestFolderAccess());
    EXPECT_EQ(cached(), previous);
}

TEST_F(InstallChooserTest, FailedBundleCopyLeavesPreviousLayout)
{
    const auto previous = installAt(testHome.path("old/DUZIVE"));
    RunningBundle::overrideForTesting(testHome.path("no-such-bundle"));
    panel(testHome.path("disk"));
    EXPECT_FALSE(StudioDocumentsAccess::requestFolderAccess());
    EXPECT_EQ(cached(), previous);
}

TEST_F(InstallChooserTest, LaunchGateBootstrapsOnlyOnce)
{
    EXPECT_FALSE(DocumentsLaunchGate::primeIfNeeded());
    installAt(testHome.path("x/DUZIVE"));
    EXPECT_TRUE(DocumentsLaunchGate::primeIfNeeded()) << "later calls only test usability";

    DocumentsLaunchGate::resetForTesting();
    const QString legacy = inHome("Documents/DUZIVE-Studio");
    writeFile(legacy + "/App/a.txt");
    UserDefaults::standard().setBool(QLatin1String(kMigrationApprovedKey), true);
    EXPECT_TRUE(DocumentsLaunchGate::primeIfNeeded());
    EXPECT_TRUE(QFileInfo::exists(testHome.path("x/DUZIVE/Projects/App/a.txt"))) << "bootstrap ran";
    writeFile(legacy + "/Second/b.txt");
    QDir(testHome.path("x/DUZIVE/Projects/App")).removeRecursively();
    EXPECT_TRUE(DocumentsLaunchGate::primeIfNeeded());
    EXPECT_TRUE(QFileInfo::exists(legacy + "/Second/b.txt")) << "no second bootstrap";
}
