/*
 * Runs the installer in a temporary home, first through InstallProcedure alone and then by
 * clicking through InstallerWizardView. payloadAppPath finds the application, and install copies
 * it, makes the folders, saves the layout, writes the Desktop launcher and returns an Outcome with
 * a status text. The tests read the result back from the disk and from the layout file that the
 * installer shares with DUZIVE. DuziveInstallLayout keeps its layout between calls, so it must be
 * reset before a test can see what the file says. The wizard tests wait on the event loop, since
 * the install runs on another thread.
 */
#include "InstallProcedure.h"
#include "InstallerWizardView.h"

#include "foundation/DuziveInstallLayoutFixture.h"
#include "platform/PathText.h"
#include "platform/UserDefaults.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using DuziveInstallLayout::Layout;

namespace {

// The installer against a temporary home: a payload made of a tiny program and a
// version file, the layout read back as DUZIVE reads it, a recording launcher.
class InstallerTest : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        // This function is kept outside the fixture, so TearDown has to take it back, or later
        // tests in the same process would save layouts with the installer's folders.
        DuziveInstallLayout::setSaveDirectoryStructure(&InstallProcedure::ensureInstallerDirectoryStructure);
    }

    void TearDown() override
    {
        DuziveInstallLayout::setSaveDirectoryStructure(nullptr);
        DuziveInstallLayoutFixture::TearDown();
    }

    // An installer bundle with its payload inside (or beside it, or none).
    enum class PayloadAt { inside, beside, nowhere };
    // Returns the path of the bundle, not of the payload. The place is the same for each call, so
    // a second call in one test writes over the first and leaves its payload there.
    QString installerBundle(PayloadAt at, const QByteArray& version = "2.4.0\n")
    {
        const QString bundle = inHome("Disk/DuziveInstaller.app");
        makeDir(bundle);
        if (at == PayloadAt::nowhere)
            return bundle;
        const QString app = at == PayloadAt::inside ? bundle + "/Payload/DUZIVE.app" : inHome("Disk/DUZIVE.app");
        writeFile(app + "/duzive", "#!/bin/sh\n");
        // An empty version means that no version file is written at all, not an empty one.
        if (!version.isEmpty())
            writeFile(app + "/version", version);
        return bundle;
    }

    QString desktop() const { return inHome("Desktop"); }

    static QString layoutFile()
    {
        // The path is known before an install has run, which lets the failure test put an obstacle
        // there.
        return PathText::join(DuziveInstallLayout::appSupportDirectory(), "install-layout.json");
    }

    // The layout as DUZIVE reads it at its next start: from the shared file.
    std::optional<Layout> layoutAsDuziveReadsIt()
    {
        // The defaults are switched first, because the installer's own hold a copy of the layout
        // that could answer instead of the file. The reset then drops what install left in memory,
        // and only after that does loading say anything about the disk.
        UserDefaults::setStandardFilePath(inHome("duzive-defaults.json"));
        DuziveInstallLayout::resetForTesting();
        DuziveInstallLayout::loadIfNeeded();
        std::optional<Layout> layout = DuziveInstallLayout::cached();
        // Puts the installer's defaults back and forgets the loaded layout, so the rest of the
        // test goes on as before the call.
        UserDefaults::setStandardFilePath(testHome.defaultsFile());
        DuziveInstallLayout::resetForTesting();
        return layout;
    }
};

TEST_F(InstallerTest, InstallsTheFolderTheUserTypedAndRecordsItForDuzive)
{
    const std::optional<QString> payload = InstallProcedure::payloadAppPath(installerBundle(PayloadAt::inside));
    ASSERT_TRUE(payload.has_value());

    // Blanks and the newline around the path are dropped and the tilde becomes the home folder, so
    // this text has to end up as Apps/DUZIVE below the temporary home.
    const InstallProcedure::Outcome outcome = InstallProcedure::install("  ~/Apps/DUZIVE \n", payload, desktop());

    const QString root = inHome("Apps/DUZIVE");
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.status, "Installed to " + root);
    EXPECT_TRUE(QFileInfo::exists(root + "/DUZIVE.app/duzive"));
    for (const char* folder : {"Projects", "Data", "Projects/Code-PDFs"})
        EXPECT_TRUE(QFileInfo(root + "/" + folder).isDir()) << folder;
    // The installer's own folder structure: no cloud scratch folder of DUZIVE's.
    EXPECT_FALSE(QFileInfo::exists(root + "/Data/cloud-temp"));
    // Launchers in the applications menu and on the Desktop start the installed program
    // with its icon.
    const QString menuEntry = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + "/duzive.desktop";
    // The two file names differ in case: duzive.desktop in the menu and DUZIVE.desktop on the
    // Desktop.
    for (const QString& launcher : {menuEntry, desktop() + "/DUZIVE.desktop"}) {
        QFile entry(launcher);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << launcher.toStdString();
        const QString text = QString::fromUtf8(entry.readAll());
        EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=DUZIVE\n")) << text.toStdString();
        // The Exec line is a command, so its path is quoted. The Icon line below is a plain value,
        // where quotes would become part of the file name.
        EXPECT_TRUE(text.contains("\nExec=\"" + root + "/DUZIVE.app/duzive\"\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("\nIcon=" + root + "/DUZIVE.app/duzive.svg\n")) << text.toStdString();
        EXPECT_TRUE(QFileInfo(launcher).isExecutable());
    }
    // The payload holds only the program and the version, so the icon has to come from the
    // installer itself.
    EXPECT_GT(QFileInfo(root + "/DUZIVE.app/duzive.svg").size(), 0);
    EXPECT_FALSE(QFileInfo::exists(desktop() + "/DUZIVE"));
    // The installer kept its copy of the layout in its own defaults; DUZIVE's were never
    // touched, and DUZIVE finds the layout in the shared file.
    QFile installerDefaults(testHome.defaultsFile());
    ASSERT_TRUE(installerDefaults.open(QIODevice::ReadOnly));
    EXPECT_TRUE(installerDefaults.readAll().contains("duzive.installLayoutJSON"));
    // Has to be checked before layoutAsDuziveReadsIt, which makes this very file the defaults
    // file.
    EXPECT_FALSE(QFileInfo::exists(inHome("duzive-defaults.json")));

    const std::optional<Layout> layout = layoutAsDuziveReadsIt();
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->installRoot, root);
    EXPECT_EQ(layout->appBundlePath, root + "/DUZIVE.app");
    EXPECT_EQ(layout->projectsPath, root + "/Projects");
    EXPECT_EQ(layout->dataPath, root + "/Data");
    // The version file reads 2.4.0 with a newline behind it, which must not reach the layout.
    EXPECT_EQ(layout->installedVersion, "2.4.0");
    EXPECT_GT(layout->installedAt, 0);
}

TEST_F(InstallerTest, ThePayloadIsFoundInsideOrBesideTheInstallerOrNowhere)
{
    const QString bundle = installerBundle(PayloadAt::beside, QByteArray());
    EXPECT_EQ(InstallProcedure::payloadAppPath(bundle), inHome("Disk/DUZIVE.app"));
    const InstallProcedure::Outcome outcome =
        InstallProcedure::install(inHome("Beside/DUZIVE"), InstallProcedure::payloadAppPath(bundle), desktop());
    ASSERT_TRUE(outcome.succeeded);
    // A payload without a version file installs as version "0".
    EXPECT_EQ(layoutAsDuziveReadsIt()->installedVersion, "0");

    // A different folder from Disk, where the DUZIVE.app made above would be found beside this
    // bundle too.
    const QString empty = inHome("Empty/DuziveInstaller.app");
    makeDir(empty);
    EXPECT_FALSE(InstallProcedure::payloadAppPath(empty).has_value());
    const InstallProcedure::Outcome missing = InstallProcedure::install(inHome("Nowhere/DUZIVE"), std::nullopt, desktop());
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.status, "Error: bundled DUZIVE.app not found. Re-download the DMG.");
    // Not even the parent folder is made: a missing payload ends the install before it touches the
    // disk.
    EXPECT_FALSE(QFileInfo::exists(inHome("Nowhere")));
}

TEST_F(InstallerTest, AFailureStopsTheInstallWithoutALayoutAndKeepsWhatWasDone)
{
    const std::optional<QString> payload = InstallProcedure::payloadAppPath(installerBundle(PayloadAt::inside));
    const QString root = inHome("Blocked/DUZIVE");
    // A file stands where the Data folder goes.
    writeFile(root + "/Data");
    const InstallProcedure::Outcome outcome = InstallProcedure::install(root, payload, desktop());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.status.startsWith("Install failed: ")) << outcome.status.toStdString();
    // The copy comes before the folders, and a failure does not undo it. The layout and the
    // Desktop launcher come later, so neither may exist.
    EXPECT_TRUE(QFileInfo::exists(root + "/DUZIVE.app/duzive"));
    EXPECT_FALSE(QFileInfo::exists(layoutFile()));
    EXPECT_FALSE(QFileInfo::exists(desktop() + "/DUZIVE.desktop"));

    // The layout file cannot be written: the install fails before the Desktop link.
    QFile::remove(root + "/Data");
    // A folder with the name of the layout file makes writing that file fail.
    makeDir(layoutFile());
    // The same root again, over the application the failed run left behind: a retry must not
    // stumble on it.
    const InstallProcedure::Outcome unsaved = InstallProcedure::install(root, payload, desktop());
    EXPECT_FALSE(unsaved.succeeded);
    EXPECT_EQ(unsaved.status, "Install failed: Could not save install config");
    EXPECT_FALSE(QFileInfo::exists(desktop() + "/DUZIVE.desktop"));
}

TEST(InstallerLauncher, QuotesThePathAsDesktopEntriesRequire)
{
    // The path goes through two rounds of escaping. Inside the quotes a backslash goes before each
    // quote, dollar sign and backslash, and then the backslashes are doubled for the entry file's
    // own string rules. So a quote or dollar sign ends up with two backslashes in front, and a
    // single backslash becomes four. A percent sign starts a field code in Exec, so 100% is
    // written 100%%.
    const QString entry = InstallProcedure::desktopEntry(QStringLiteral("/home/a b/100% \"x\"/$HOME\\/DUZIVE.app"));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/home/a b/100%% \\\\\"x\\\\\"/\\\\$HOME\\\\\\\\/DUZIVE.app/duzive\"\n")))
        << entry.toStdString();
}

TEST_F(InstallerTest, ASecondInstallReplacesTheAppAndKeepsProjectsDataAndTheDesktopItem)
{
    const std::optional<QString> payload = InstallProcedure::payloadAppPath(installerBundle(PayloadAt::inside));
    const QString root = inHome("Again/DUZIVE");
    // A file the new payload lacks. Copying over the old application would leave it there, so the
    // old bundle has to be removed as a whole.
    writeFile(root + "/DUZIVE.app/left-over");
    writeFile(root + "/Projects/Shop/main.py", "print('shop')\n");
    // A file already at the launcher's place is left alone, and the install still counts as
    // successful.
    writeFile(desktop() + "/DUZIVE.desktop", "the user's own file");

    ASSERT_TRUE(InstallProcedure::install(root, payload, desktop()).succeeded);

    EXPECT_FALSE(QFileInfo::exists(root + "/DUZIVE.app/left-over"));
    EXPECT_TRUE(QFileInfo::exists(root + "/DUZIVE.app/duzive"));
    EXPECT_TRUE(QFileInfo::exists(root + "/Projects/Shop/main.py"));
    QFile item(desktop() + "/DUZIVE.desktop");
    ASSERT_TRUE(item.open(QIODevice::ReadOnly));
    EXPECT_EQ(item.readAll(), "the user's own file");
}

// ---- the wizard -------------------------------------------------------------------

class InstallerWizardTest : public InstallerTest {
protected:
    // Creates the bundle and a shown wizard; until a window is shown, isVisible is false for each
    // of its buttons. The callbacks write into this fixture, so the wizard must not outlive the
    // test.
    std::unique_ptr<InstallerWizardView> makeWizard(PayloadAt at = PayloadAt::inside)
    {
        InstallerWizardView::Exit exit;
        exit.launch = [this](const QString& app) {
            calls << "launch " + app;
            // Reports that the program started. The wizard is expected to quit after that, which
            // the order in calls shows.
            return true;
        };
        exit.quit = [this] { calls << "quit"; };
        auto wizard = std::make_unique<InstallerWizardView>(installerBundle(at), desktop(), exit);
        wizard->show();
        return wizard;
    }

    static QStringList visibleButtons(const InstallerWizardView& wizard)
    {
        QStringList shown;
        // The order is fixed by this list and not by the screen, so expected lists must follow it:
        // back, continue, install, launch, quit.
        for (QPushButton* button : {wizard.backButton(), wizard.continueButton(), wizard.installButton(),
                                    wizard.launchButton(), wizard.quitButton()}) {
            if (button->isVisible())
                shown << button->text();
        }
        return shown;
    }

    QStringList calls;
    // Answers the folder chooser from the test, so no real dialog opens and waits for a person.
    ScriptedDialogs::Scope dialogs;
};

TEST_F(InstallerWizardTest, WelcomeLocationAndFinishWithTheirButtons)
{
    auto wizard = makeWizard();
    EXPECT_EQ(wizard->currentPageName(), "welcome");
    EXPECT_EQ(visibleButtons(*wizard), QStringList{"Continue"});
    EXPECT_FALSE(wizard->statusLabel()->isVisible());
    // The welcome page says what the install leaves outside its folder: checked against
    // the disk once it has run, below.
    const QString welcome = wizard->pageTexts().join('\n');
    EXPECT_TRUE(welcome.contains("Nothing is scattered into Documents. The Desktop and the applications menu each "
                                 "get one DUZIVE launcher."))
        << welcome.toStdString();
    EXPECT_FALSE(welcome.contains("Documents or Desktop"));

    wizard->continueButton()->click();
    EXPECT_EQ(wizard->currentPageName(), "location");
    EXPECT_EQ(visibleButtons(*wizard), (QStringList{"Back", "Install"}));
    // The folder offered before the user types anything.
    EXPECT_EQ(wizard->folderField()->text(), home() + "/DUZIVE");

    // The preview follows the field keystroke by keystroke, as typed.
    wizard->folderField()->clear();
    QTest::keyClicks(wizard->folderField(), " ~/Apps/DUZIVE");
    EXPECT_TRUE(wizard->pageTexts().contains("• " + QString(" ~/Apps/DUZIVE") + "/DUZIVE.app"));
    // The first blank after the bullet belongs to the preview and the second was typed. The tilde
    // stays too, as trimming and expanding happen only in the install.
    EXPECT_TRUE(wizard->pageTexts().contains("•  ~/Apps/DUZIVE/Projects/"));

    // The click returns while the install is under way. The result needs the event loop to reach
    // the wizard, so the checks before the wait see the working state even if the copy is already
    // done.
    wizard->installButton()->click();
    // The copy runs on the pool: meanwhile the button says so and waits.
    EXPECT_EQ(wizard->installButton()->text(), "Installing…");
    EXPECT_FALSE(wizard->installButton()->isEnabled());
    EXPECT_TRUE(wizard->backButton()->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return !wizard->state().isWorking; }));

    EXPECT_EQ(wizard->currentPageName(), "finish");
    EXPECT_EQ(visibleButtons(*wizard), (QStringList{"Launch DUZIVE", "Quit"}));
    EXPECT_EQ(wizard->statusLabel()->text(), "Installed to " + inHome("Apps/DUZIVE"));
    // The colour of success. The failure test below checks that its status has a different one.
    EXPECT_EQ(wizard->statusLabel()->palette().color(QPalette::WindowText), QColor(0x2e, 0xa0, 0x43));
    // The finish page repeats the text as typed, while the status above and the launch below use
    // the full path.
    EXPECT_TRUE(wizard->pageTexts().contains("Open DUZIVE from:\n ~/Apps/DUZIVE/DUZIVE.app"));
    // As the welcome page said: one launcher on the Desktop, one in the menu, nothing in Documents.
    EXPECT_EQ(QDir(desktop()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"DUZIVE.desktop"});
    const QString menu = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // Hidden entries are listed too, so a temporary file left by writing the launcher would fail
    // this.
    EXPECT_EQ(QDir(menu).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"duzive.desktop"});
    EXPECT_FALSE(QFileInfo::exists(inHome("Documents")));

    wizard->launchButton()->click();
    // One click has to do both, and in this order: start the program, then close the installer.
    EXPECT_EQ(calls, (QStringList{"launch " + inHome("Apps/DUZIVE/DUZIVE.app"), "quit"}));
}

TEST_F(InstallerWizardTest, AFailedInstallStaysOnTheLocationPageAndTheChooserAppendsTheFolder)
{
    auto wizard = makeWizard(PayloadAt::nowhere);
    wizard->continueButton()->click();

    // The user picks the folder to install into, and the wizard adds DUZIVE to it: Volumes/Disk
    // becomes Volumes/Disk/DUZIVE.
    dialogs->answerOpenFolder(inHome("Volumes/Disk"));
    wizard->chooseButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return wizard->folderField()->text() == inHome("Volumes/Disk/DUZIVE"); }));
    // No folder stands for a cancelled dialog.
    dialogs->answerOpenFolder(std::nullopt);
    // Counted before the click, since a cancelled dialog changes nothing in the wizard that the
    // test could wait for.
    const qsizetype asked = dialogs->asked().size();
    wizard->chooseButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return dialogs->asked().size() > asked; }));
    // Gives a late change to the field one more chance to arrive before the field is checked to be
    // unchanged.
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard->folderField()->text(), inHome("Volumes/Disk/DUZIVE"));

    wizard->installButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !wizard->state().isWorking; }));
    EXPECT_EQ(wizard->currentPageName(), "location");
    EXPECT_EQ(visibleButtons(*wizard), (QStringList{"Back", "Install"}));
    // The button must come back after a failure, so the user can try again from the same page.
    EXPECT_TRUE(wizard->installButton()->isEnabled());
    EXPECT_EQ(wizard->statusLabel()->text(), "Error: bundled DUZIVE.app not found. Re-download the DMG.");
    EXPECT_NE(wizard->statusLabel()->palette().color(QPalette::WindowText), QColor(0x2e, 0xa0, 0x43));

    // The status stays when going back.
    wizard->backButton()->click();
    EXPECT_EQ(wizard->currentPageName(), "welcome");
    // The label was hidden on this page at the start, so it is the failed install that keeps it
    // visible now.
    EXPECT_TRUE(wizard->statusLabel()->isVisible());
}

TEST_F(InstallerWizardTest, AnInstallWhoseAppExistsShowsItsOwnPageAndOneWhoseAppIsGoneDoesNot)
{
    const QString root = inHome("Existing/DUZIVE");
    // The values follow the order of the fields: root, application, projects, data, version and
    // time of install.
    Layout layout{root, root + "/DUZIVE.app", root + "/Projects", root + "/Data", "1.0", 1000};
    ASSERT_TRUE(DuziveInstallLayout::save(layout));
    // Makes the wizard read the saved layout from the file and not from what save left in memory.
    DuziveInstallLayout::resetForTesting();

    {
        // Its application is gone: a fresh wizard.
        auto wizard = makeWizard();
        // A layout on record is not enough: the application it names must also exist.
        EXPECT_EQ(wizard->currentPageName(), "welcome");
    }

    // An empty folder is enough here, as the wizard is expected to look only for the bundle's
    // presence.
    makeDir(root + "/DUZIVE.app");
    // The first wizard may have loaded the layout already, so it is dropped once more for the
    // second one.
    DuziveInstallLayout::resetForTesting();
    auto wizard = makeWizard();
    EXPECT_EQ(wizard->currentPageName(), "alreadyInstalled");
    EXPECT_EQ(visibleButtons(*wizard), (QStringList{"Launch DUZIVE", "Quit"}));
    EXPECT_EQ(wizard->statusLabel()->text(), "Install complete — nothing else to do.");
    EXPECT_TRUE(wizard->pageTexts().join('\n').contains(root + "/DUZIVE.app"));
    // The page must show the recorded place and not the default folder a new install would offer.
    EXPECT_FALSE(wizard->pageTexts().join('\n').contains(home() + "/DUZIVE/DUZIVE.app"));
    wizard->quitButton()->click();
    // Quitting from this page must not start the program.
    EXPECT_EQ(calls, QStringList{"quit"});
}

} // namespace
