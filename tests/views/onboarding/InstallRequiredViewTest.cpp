#include "foundation/DuziveInstallLayoutFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestClock.h"
#include "views/onboarding/InstallRequiredView.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>

using DuziveInstallLayout::Layout;

namespace {

// Records what the setup does after the layout is written, in order.
struct RecordedExit {
    QStringList calls;
    bool launchResult = true;

    InstallRequiredView::Exit exit()
    {
        InstallRequiredView::Exit result;
        result.shutDown = [this] { calls << QStringLiteral("shutDown"); };
        result.launch = [this](const QString& app) {
            calls << QStringLiteral("launch ") + app;
            return launchResult;
        };
        result.terminate = [this] { calls << QStringLiteral("terminate"); };
        return result;
    }
};

} // namespace

class InstallRequiredViewTest : public DuziveInstallLayoutFixture {
protected:
    // A build folder with the executable and unrelated build output beside it.
    InstallFolderBuilder::Source buildFolderSource()
    {
        const QString folder = inHome(QStringLiteral("build"));
        writeFile(folder + QStringLiteral("/duzive"), "#!/bin/sh\n");
        QFile::setPermissions(folder + QStringLiteral("/duzive"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeUser);
        writeFile(folder + QStringLiteral("/CMakeCache.txt"));
        writeFile(folder + QStringLiteral("/tests/test_views"));
        return {folder, folder + QStringLiteral("/duzive"), QStringLiteral("2.4.0")};
    }

    // Clicks the button and waits for the setup to end; its `installed` flag.
    bool runSetup(InstallRequiredView& view)
    {
        QSignalSpy ended(&view, &InstallRequiredView::setupEnded);
        view.setupButton()->click();
        if (ended.isEmpty() && !ended.wait(10000))
            ADD_FAILURE() << "the setup did not end";
        return !ended.isEmpty() && ended.constFirst().constFirst().toBool();
    }

    ScriptedDialogs::Scope dialogs;
    TestClock::Scope clock;
    RecordedExit recorded;
};

TEST_F(InstallRequiredViewTest, ShowsTheTextsAndTheButton)
{
    InstallRequiredView view(recorded.exit(), buildFolderSource());
    view.show();
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Run Setup First"));
    EXPECT_EQ(view.explanationLabel()->textFormat(), Qt::MarkdownText);
    EXPECT_EQ(view.explanationLabel()->text(),
              QStringLiteral("DUZIVE uses a dedicated install folder (not Documents).\n\n"
                             "Click **Choose Install Location Now\u2026** to choose where the app and all projects live: "
                             "DUZIVE copies itself there and starts the copy. Later, start **DUZIVE/DUZIVE.app/duzive** "
                             "in that folder."));
    EXPECT_EQ(view.setupButton()->text(), QStringLiteral("Choose Install Location Now\u2026"));
    EXPECT_TRUE(view.setupButton()->isEnabled());
}

// The step names the program the setup really leaves in the chosen folder, whatever the
// executable is called and whichever way it is copied.
TEST_F(InstallRequiredViewTest, TheProgramTheStepNamesIsTheOneTheSetupInstalls)
{
    const QString buildFolder = inHome(QStringLiteral("build"));
    writeFile(buildFolder + QStringLiteral("/duzive-dev"), "#!/bin/sh\n");
    const QString bundle = inHome(QStringLiteral("opt/DUZIVE.app"));
    writeFile(bundle + QStringLiteral("/duzive"), "#!/bin/sh\n");
    for (const QString& program : {buildFolder + QStringLiteral("/duzive-dev"), bundle + QStringLiteral("/duzive")})
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        const char* name;
        InstallFolderBuilder::Source source;
        QString named;
    } cases[] = {
        {"from a build folder", {buildFolder, buildFolder + QStringLiteral("/duzive-dev"), QString()},
         QStringLiteral("DUZIVE/DUZIVE.app/duzive-dev")},
        {"from an installed bundle", {bundle, bundle + QStringLiteral("/duzive"), QString()},
         QStringLiteral("DUZIVE/DUZIVE.app/duzive")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString parent = inHome(QStringLiteral("Apps-") + QString::number(&c - cases));
        makeDir(parent);
        InstallRequiredView view(recorded.exit(), c.source);
        view.show();
        const QString text = view.explanationLabel()->text();
        EXPECT_TRUE(text.contains(QStringLiteral("start **") + c.named + QStringLiteral("** in that folder")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("DMG")));
        dialogs->answerOpenFolder(parent);
        ASSERT_TRUE(runSetup(view));
        EXPECT_TRUE(QFileInfo(parent + u'/' + c.named).isExecutable());
    }
}

TEST_F(InstallRequiredViewTest, IsNeededWithoutAUsableInstallUnlessTheEnvironmentSkipsIt)
{
    QProcessEnvironment plain;
    QProcessEnvironment skip;
    skip.insert(QStringLiteral("DUZIVE_SKIP_INSTALL_GATE"), QStringLiteral("1"));
    QProcessEnvironment notExactlyOne;
    notExactlyOne.insert(QStringLiteral("DUZIVE_SKIP_INSTALL_GATE"), QStringLiteral("true"));

    EXPECT_TRUE(InstallRequiredView::isNeeded(plain)) << "no layout";
    EXPECT_FALSE(InstallRequiredView::isNeeded(skip));
    EXPECT_TRUE(InstallRequiredView::isNeeded(notExactlyOne));

    const Layout layout = installAt(inHome(QStringLiteral("Apps/DUZIVE")));
    EXPECT_FALSE(InstallRequiredView::isNeeded(plain)) << "usable install";

    QDir(layout.projectsPath).removeRecursively();
    EXPECT_TRUE(InstallRequiredView::isNeeded(plain)) << "projects folder gone";
    EXPECT_FALSE(InstallRequiredView::isNeeded(skip));
}

TEST_F(InstallRequiredViewTest, CancellingThePanelChangesNothing)
{
    InstallRequiredView view(recorded.exit(), buildFolderSource());
    view.show();
    dialogs->answerOpenFolder(std::nullopt);

    EXPECT_FALSE(runSetup(view));

    const auto panels = dialogs->asked(ScriptedDialogs::Kind::OpenFolder);
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].title, InstallRequiredView::panelMessage());
    EXPECT_EQ(panels[0].title, QStringLiteral("Pick the parent folder. DUZIVE will create a DUZIVE folder with the app and Projects."));
    EXPECT_EQ(panels[0].buttons, QStringList{QStringLiteral("Install Here")});
    EXPECT_TRUE(panels[0].startFolder.isEmpty());
    EXPECT_TRUE(recorded.calls.isEmpty());
    EXPECT_FALSE(UserDefaults::standard().dataValue(QLatin1String(DuziveInstallLayout::kDefaultsKey)));
    EXPECT_TRUE(view.setupButton()->isEnabled());
}

TEST_F(InstallRequiredViewTest, SetupCopiesTheExecutableWritesTheLayoutThenShutsDownLaunchesAndQuits)
{
    clock.clock().setNow(QDateTime::fromMSecsSinceEpoch(1'800'000'000'250, Qt::UTC));
    const QString parent = inHome(QStringLiteral("Apps"));
    makeDir(parent);
    InstallRequiredView view(recorded.exit(), buildFolderSource());
    view.show();
    dialogs->answerOpenFolder(parent);

    ASSERT_TRUE(runSetup(view));

    const QString root = parent + QStringLiteral("/DUZIVE");
    const QString app = root + QStringLiteral("/DUZIVE.app");
    // Only the executable: the rest of the folder it ran from is build output.
    EXPECT_EQ(QDir(app).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("duzive")});
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("/duzive")).isExecutable());
    for (const char* folder : {"Projects", "Data", "Projects/Code-PDFs", "Data/cloud-temp"})
        EXPECT_TRUE(QFileInfo(root + u'/' + QLatin1String(folder)).isDir()) << folder;

    const Layout expected{root, app, root + QStringLiteral("/Projects"), root + QStringLiteral("/Data"),
                          QStringLiteral("2.4.0"), 1'800'000'000.25};
    EXPECT_EQ(DuziveInstallLayout::cached(), expected);
    // What the started copy reads first.
    EXPECT_EQ(Layout::fromJson(UserDefaults::standard().dataValue(QLatin1String(DuziveInstallLayout::kDefaultsKey))
                                   .value_or(QByteArray())),
              expected);
    EXPECT_EQ(recorded.calls, (QStringList{QStringLiteral("shutDown"), QStringLiteral("launch ") + app,
                                           QStringLiteral("terminate")}));
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Alert).isEmpty());
}

TEST_F(InstallRequiredViewTest, AnInstalledBundleIsCopiedWholeWithItsLinks)
{
    const QString bundle = inHome(QStringLiteral("opt/DUZIVE.app"));
    writeFile(bundle + QStringLiteral("/duzive"));
    writeFile(bundle + QStringLiteral("/share/README"), "readme");
    ASSERT_TRUE(QFile::link(QStringLiteral("share/README"), bundle + QStringLiteral("/README")));
    const QString parent = inHome(QStringLiteral("Apps"));
    makeDir(parent);
    InstallRequiredView view(recorded.exit(), {bundle, bundle + QStringLiteral("/duzive"), QString()});
    view.show();
    dialogs->answerOpenFolder(parent);

    ASSERT_TRUE(runSetup(view));

    const QString app = parent + QStringLiteral("/DUZIVE/DUZIVE.app");
    EXPECT_EQ(readFile(app + QStringLiteral("/share/README")), QByteArray("readme"));
    EXPECT_EQ(QFileInfo(app + QStringLiteral("/README")).symLinkTarget(), app + QStringLiteral("/share/README"));
    ASSERT_TRUE(DuziveInstallLayout::cached());
    EXPECT_EQ(DuziveInstallLayout::cached()->installedVersion, QStringLiteral("0"));
}

TEST_F(InstallRequiredViewTest, AnExistingInstallKeepsItsBundleAndGetsTheLayout)
{
    const QString parent = inHome(QStringLiteral("Apps"));
    const QString app = parent + QStringLiteral("/DUZIVE/DUZIVE.app");
    writeFile(app + QStringLiteral("/duzive"), "the installed one");
    writeFile(parent + QStringLiteral("/DUZIVE/Projects/Game/main.py"), "print()");
    InstallRequiredView view(recorded.exit(), buildFolderSource());
    view.show();
    dialogs->answerOpenFolder(parent);

    ASSERT_TRUE(runSetup(view));

    EXPECT_EQ(readFile(app + QStringLiteral("/duzive")), QByteArray("the installed one"));
    EXPECT_EQ(readFile(parent + QStringLiteral("/DUZIVE/Projects/Game/main.py")), QByteArray("print()"));
    ASSERT_TRUE(DuziveInstallLayout::cached());
    EXPECT_EQ(DuziveInstallLayout::cached()->appBundlePath, app);
    EXPECT_TRUE(DuziveInstallLayout::isUsable());
    EXPECT_EQ(recorded.calls.value(1), QStringLiteral("launch ") + app);
}

TEST_F(InstallRequiredViewTest, FailuresShowTheErrorAndWriteNoLayout)
{
    struct Case {
        const char* name;
        std::function<void(const QString& parent)> prepare;
        bool missingExecutable;
        const char* errorContains;
    };
    const std::vector<Case> cases = {
        {"a file where the install folder goes",
         [this](const QString& parent) { writeFile(parent + QStringLiteral("/DUZIVE")); }, false, "\"DUZIVE\""},
        {"a file where Projects goes",
         [this](const QString& parent) { writeFile(parent + QStringLiteral("/DUZIVE/Projects")); }, false,
         "\"Projects\""},
        {"no executable to copy", [](const QString&) {}, true, "doesn't exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DuziveInstallLayout::resetForTesting();
        UserDefaults::standard().remove(QLatin1String(DuziveInstallLayout::kDefaultsKey));
        dialogs->clearAsked();
        recorded.calls.clear();
        const QString parent = inHome(QStringLiteral("case-") + QString::fromLatin1(c.name).replace(u' ', u'-'));
        makeDir(parent);
        c.prepare(parent);
        InstallFolderBuilder::Source source = buildFolderSource();
        if (c.missingExecutable)
            source.executablePath = inHome(QStringLiteral("nowhere/duzive"));
        InstallRequiredView view(recorded.exit(), source);
        view.show();
        dialogs->answerOpenFolder(parent);

        EXPECT_FALSE(runSetup(view));

        const auto alerts = dialogs->asked(ScriptedDialogs::Kind::Alert);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts[0].title.contains(QLatin1String(c.errorContains))) << alerts[0].title.toStdString();
        EXPECT_FALSE(DuziveInstallLayout::cached());
        EXPECT_FALSE(UserDefaults::standard().dataValue(QLatin1String(DuziveInstallLayout::kDefaultsKey)));
        EXPECT_TRUE(recorded.calls.isEmpty());
        EXPECT_TRUE(view.setupButton()->isEnabled()) << "the view stays for another try";
        // A failed copy leaves no bundle that a second try would keep.
        if (c.missingExecutable) {
            EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("/DUZIVE/DUZIVE.app")));
        }
    }
}

TEST_F(InstallRequiredViewTest, LaunchStartsTheCopiedExecutableAsItsOwnProcess)
{
    // The launcher starts the file named like the running program inside the bundle.
    const QString app = inHome(QStringLiteral("Apps/DUZIVE/DUZIVE.app"));
    const QString program = app + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString marker = inHome(QStringLiteral("started"));
    writeFile(program, QStringLiteral("#!/bin/sh\npwd > '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(InstallAppLauncher::launch(inHome(QStringLiteral("Apps/Nothing.app"))));
    ASSERT_TRUE(InstallAppLauncher::launch(app));

    QDeadlineTimer deadline(10000);
    while (readFile(marker).isEmpty() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(readFile(marker).trimmed(), home().toUtf8());
}
