#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/Dialogs.h"
#include "services/foundation/DocumentsLaunchGate.h"
#include "services/foundation/StudioDocumentsAccess.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include "platform/UserDefaults.h"

#include <unistd.h>

using namespace DuziveInstallLayout;

namespace {

// Answers the folder panel with a fixed folder (or a cancel) and records the request.
class FolderPanel : public DialogsImpl {
public:
    explicit FolderPanel(std::optional<QString> folder) : m_folder(std::move(folder)) {}
    void alert(const QString&, const QString&) override {}
    bool question(const QString&, const QString&, const QString&, const QString&) override { return false; }
    std::optional<QString> openFolder(const QString& title, const QString& startFolder) override
    {
        titles << title;
        starts << startFolder;
        return m_folder;
    }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override
    {
        return std::nullopt;
    }
    QStringList titles;
    QStringList starts;

private:
    std::optional<QString> m_folder;
};

} // namespace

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
        Dialogs::install(nullptr);
        DocumentsLaunchGate::resetForTesting();
        DuziveInstallLayoutFixture::TearDown();
    }

    std::shared_ptr<FolderPanel> panel(std::optional<QString> folder)
    {
        auto dialogs = std::make_shared<FolderPanel>(std::move(folder));
        Dialogs::install(dialogs);
        return dialogs;
    }

    QString bundle;
};

TEST_F(InstallChooserTest, ChosenFolderGetsInstallAndLayout)
{
    const QString parent = testHome.path("disk");
    makeDir(parent);
    auto dialogs = panel(parent);
    ASSERT_TRUE(StudioDocumentsAccess::requestFolderAccess());
    EXPECT_EQ(dialogs->titles, QStringList{"Choose where DUZIVE and all projects will live."});
    EXPECT_EQ(dialogs->starts, QStringList{home()});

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

TEST_F(InstallChooserTest, UnwritableParentLeavesPreviousLayout)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    const auto previous = installAt(testHome.path("old/DUZIVE"));
    const QString locked = testHome.path("locked");
    makeDir(locked);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    panel(locked);
    EXPECT_FALSE(StudioDocumentsAccess::requestFolderAccess());
    EXPECT_EQ(cached(), previous);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
