/*
 * Tests how SubProjectRunController builds, finds, launches and stops a project's application, and
 * how it reports this through SubProjectStore. Projects are folders with a build.sh that writes a
 * small shell script as the bundle's executable, so real processes are started and signalled.
 * Those processes leave marker files, which the tests wait for. The Windows side is a scripted
 * service that returns fixed texts and records its calls. The naming, ranking and bundle lookup
 * helpers are static and are tested on bare folders, and a last test covers the detached process
 * functions beneath the launch.
 */
#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/ProcessRunner.h"
#include "services/subprojects/SubProjectRunController.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/SubProjectStore.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>

namespace {

// The Windows service as the tests script it: fixed answers, and a count of stops.
class ScriptedWindowsDeployment : public WindowsDeploymentService {
public:
    // The answers are plain fields, so a test can change them between calls without another
    // subclass.
    QString buildText = QStringLiteral("✅ Windows build succeeded");
    QString setupText = QStringLiteral("✅ Windows installer build succeeded");
    QString runText = QStringLiteral("▶ Windows run started.");
    // Counts each request to stop, whether or not a Windows run was started before it.
    int stops = 0;
    // One line per operation with the path exactly as it was received, so a test can see whether
    // the controller altered it.
    QStringList calls;

    // The three coroutines return without suspending, so their answer is ready as soon as they are
    // called.
    QCoro::Task<QString> buildWindowsProject(QString projectPath) override
    {
        calls << "build " + projectPath;
        co_return buildText;
    }
    QCoro::Task<QString> buildWindowsSetup(QString projectPath, bool localBuild) override
    {
        // The flag becomes part of the recorded line, which is how the test sees that the
        // installer's local option was passed on.
        calls << "setup " + projectPath + (localBuild ? " local" : " packaged");
        co_return setupText;
    }
    QCoro::Task<QString> runWindowsProject(QString projectPath) override
    {
        calls << "run " + projectPath;
        co_return runText;
    }
    QString stopWindowsRun() override
    {
        ++stops;
        return QStringLiteral("ℹ️ No active Windows run process.");
    }
    QString generatePort(const QString&) override { return QString(); }
};

using State = SubProjectRunState;

class SubProjectRunTest : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        // Read after the base SetUp, which prepares the install that the layout describes.
        projects = DuziveInstallLayout::projectsRoot();
        // Lies under the test's home, so bundles that a developer has really built cannot turn up
        // in a search.
        derivedData = home() + "/Library/Developer/Xcode/DerivedData";
        store = std::make_unique<SubProjectStore>();
        // Created after the store it reports to. TearDown goes the other way.
        controller = std::make_unique<SubProjectRunController>(*store, windows);
    }

    void TearDown() override
    {
        // The launched scripts loop for ever, so a test that ends early would leave one running
        // without this stop.
        controller->stop();
        // The controller goes before the store, because it was given a reference to it.
        controller.reset();
        store.reset();
        DuziveInstallLayoutFixture::TearDown();
    }

    // A project the builder accepts: project.yml, three implemented Swift files and a
    // build.sh whose body is `script`.
    QString project(const QString& name, const QByteArray& script)
    {
        const QString folder = projects + "/" + name;
        writeFile(folder + "/project.yml", "name: " + name.toUtf8() + "\ntargets:\n  " + name.toUtf8()
                                               + ":\n    settings:\n      PRODUCT_NAME: " + name.toUtf8() + "\n");
        // The Swift files are what gets the project past the builder. A folder with just a
        // project.yml is refused as a bootstrap shell, as the build test shows.
        for (const char* file : {"App.swift", "ContentView.swift", "Model.swift"})
            writeFile(folder + "/Sources/" + file, "import SwiftUI\nstruct Implemented {}\n");
        writeFile(folder + "/build.sh", script);
        return folder;
    }

    // A bundle whose executable records the SIGTERM it gets in `<bundle>.term` and its
    // start in `<bundle>.started`.
    static QByteArray bundleScript(const QString& bundle, const QString& name)
    {
        // Returns shell text for use in build.sh. The bundle therefore appears when the build
        // runs, not when the test calls this.
        const QString exe = bundle + "/Contents/MacOS/" + name;
        // The quoted 'EOF' makes the outer shell copy the script unchanged. The trap is set before
        // the started file is written, so once that file exists a SIGTERM is sure to be recorded.
        // A shell runs its trap after the current command ends, and the short sleep keeps that
        // wait to about 50 ms.
        return ("mkdir -p '" + bundle + "/Contents/MacOS'\n"
                + "cat > '" + exe + "' <<'EOF'\n#!/bin/sh\n"
                + "trap 'echo TERM > \"" + bundle + ".term\"; exit 0' TERM\n"
                + "echo started > \"" + bundle + ".started\"\n"
                + "while :; do sleep 0.05; done\nEOF\n"
                + "chmod +x '" + exe + "'\n")
            .toUtf8();
    }

    // The files come from another process at a time the test cannot know, so it looks every 20 ms
    // and gives up after 10 seconds.
    static bool waitForFile(const QString& path)
    {
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(path) && timer.elapsed() < 10'000)
            QThread::msleep(20);
        // Looks once more, so a file that appears during the last sleep still counts.
        return QFileInfo::exists(path);
    }

    // Waits for the coroutine to finish. By then the application has been launched, but it may not
    // have reached its first line yet.
    QString run(const QString& path) { return QCoro::waitFor(controller->run(path)); }

    QString projects;
    QString derivedData;
    // Declared before the controller, which holds on to it, so it is destroyed after the
    // controller.
    ScriptedWindowsDeployment windows;
    std::unique_ptr<SubProjectStore> store;
    std::unique_ptr<SubProjectRunController> controller;
};

// Follows one run from the build to the stop and checks the returned text, the state, the log and
// the process at each stage.
TEST_F(SubProjectRunTest, RunBuildsLaunchesTheBundleAndStopSendsItSigterm)
{
    const QString bundle = projects + "/Orbit/build/Release/Orbit.app";
    const QString folder = project("Orbit", "echo compiling Orbit\n" + bundleScript(bundle, "Orbit"));

    const QString text = run(folder);
    // The build text ends with one newline and the launch line adds two more, which gives the
    // three seen here. The stored log has the build text alone.
    EXPECT_EQ(text, "compiling Orbit\n\n\n▶ Launched Orbit.app");
    EXPECT_EQ(store->runState(), State::running());
    EXPECT_EQ(store->runLog(), "compiling Orbit\n");
    ASSERT_TRUE(controller->runningApp());
    // The stop must not come earlier. A SIGTERM that arrives before the script has set its trap
    // would end it without leaving the .term file.
    ASSERT_TRUE(waitForFile(bundle + ".started"));

    controller->stop();
    EXPECT_TRUE(waitForFile(bundle + ".term"));
    EXPECT_FALSE(controller->runningApp());
    EXPECT_EQ(store->runState(), State::idle());
    EXPECT_EQ(store->runLog(), "compiling Orbit\n"); // stop leaves the log
    EXPECT_EQ(windows.stops, 2);                     // before the launch, and now
}

// Both runs use the same bundle path, so the marker files and the process ids are what tell the
// two processes apart.
TEST_F(SubProjectRunTest, RunStopsTheApplicationItLaunchedBefore)
{
    const QString bundle = projects + "/Orbit/build/Release/Orbit.app";
    const QString folder = project("Orbit", bundleScript(bundle, "Orbit"));
    run(folder);
    ASSERT_TRUE(waitForFile(bundle + ".started"));
    const std::optional<qint64> first = controller->runningApp();
    ASSERT_TRUE(first);

    // Without this the file of the first process would satisfy the wait below, and the second
    // launch would go unproved.
    QFile::remove(bundle + ".started");
    run(folder);
    // Nothing in the test calls stop, so this file can only come from the second run ending the
    // first process.
    EXPECT_TRUE(waitForFile(bundle + ".term"));
    EXPECT_TRUE(waitForFile(bundle + ".started"));
    EXPECT_NE(controller->runningApp(), first);
}

// The build's text decides the state; run() looks for a bundle only when the build did
// not report "** BUILD FAILED **", and launches only a runnable one.
TEST_F(SubProjectRunTest, RunStatesFollowTheBuildTextAndTheBundle)
{
    // For a bundle that is not executable, state and suffix hold just the fixed beginning of the
    // text. The test adds the path, which is not known when the table is written.
    struct Case {
        const char* name;
        QByteArray buildOutput;
        bool makeBundle;
        bool executable;
        State state;
        QString suffix; // what run() appends to the build text
    };
    // The first case also makes a runnable bundle, so it is the marker in the text that keeps it
    // from being launched. The second has an "Error:" line but no marker and still runs.
    const QList<Case> cases{
        {"Failed", "x.swift:3: error: nope\n** BUILD FAILED **", true, true, State::failed("Build failed"), ""},
        {"Warned", "x.swift:3: Error: odd but built", true, true, State::running(), "\n\n▶ Launched Warned.app"},
        {"Nothing", "built nothing", false, true, State::failed("No .app found after build"),
         "\n\nError: built .app not found — run bash build.sh manually."},
        {"Broken", "built", true, false, State::failed("no runnable executable in "), "\n\nLaunch error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bundle = projects + "/" + c.name + "/build/Release/" + c.name + ".app";
        // printf with %s prints the text as it is and adds one newline, which is why buildText
        // below ends with one. The text stands in single quotes, so a case must not contain one
        // itself.
        QByteArray script = "printf '%s\\n' '" + c.buildOutput + "'\n";
        if (c.makeBundle)
            script += bundleScript(bundle, c.name);
        // Has to follow the bundle script, whose last step makes the file executable.
        if (!c.executable)
            script += "chmod -x '" + (bundle + "/Contents/MacOS/" + c.name).toUtf8() + "'\n";
        const QString folder = project(c.name, script);
        const QString buildText = c.buildOutput + "\n";

        const QString text = run(folder);
        // The log holds the build text in each case, without the launch line or error that run()
        // adds to its answer.
        EXPECT_EQ(store->runLog(), buildText);
        if (c.executable) {
            EXPECT_EQ(text, buildText + c.suffix);
            EXPECT_EQ(store->runState(), c.state);
        } else {
            // The folder name is fixed here, so this branch fits the Broken case and no other.
            const QString macos = folder + "/build/Release/Broken.app/Contents/MacOS";
            EXPECT_EQ(text, buildText + c.suffix + "no runnable executable in " + macos);
            EXPECT_EQ(store->runState(), State::failed("no runnable executable in " + macos));
            EXPECT_FALSE(controller->runningApp());
        }
        // Ends the application of this case, so the next one starts with nothing running.
        controller->stop();
    }
}

// Calls build() alone, without the search and launch that run() adds.
TEST_F(SubProjectRunTest, BuildMarksTheStateWhileItRunsAndFromItsText)
{
    const QString folder = project("Orbit", "echo all good\n");
    QCoro::Task<QString> pending = controller->build(folder);
    // The task starts as soon as it is called, so the state has already changed before anyone
    // waits for the result.
    EXPECT_EQ(store->runState(), State::building());
    EXPECT_EQ(QCoro::waitFor(std::move(pending)), "all good\n");
    EXPECT_EQ(store->runState(), State::idle());

    // A folder the builder refuses is a failed build with the builder's reason.
    const QString shell = projects + "/Shell";
    // Has a project.yml but no Swift files and no build.sh, which the builder turns down before
    // running anything.
    writeFile(shell + "/project.yml", "name: Shell\n");
    const QString text = QCoro::waitFor(controller->build(shell));
    EXPECT_TRUE(text.startsWith("Error: bootstrap shell only")) << text.toStdString();
    EXPECT_EQ(store->runState(), State::failed("Build failed"));
}

// The worked example: the project's own Release build beats a newer DerivedData build
// of the same name, and a watch bundle loses to both.
TEST_F(SubProjectRunTest, LocatingRanksTheProjectsBuildAboveDerivedDataAndWatchBundles)
{
    // The bundles are empty folders. Ranking goes by their paths and names, so no executable is
    // needed.
    const QString folder = projects + "/MyApp";
    writeFile(folder + "/project.yml", "name: MyApp\n");
    const QString own = folder + "/build/Release/MyApp.app";
    const QString derived = derivedData + "/MyApp-x/Build/Products/Debug/MyApp.app";
    const QString watch = derivedData + "/MyApp-x/Build/Products/Debug/MyApp Watch App.app";
    // The project's own bundle is made first and is thus the oldest, so it cannot win by its date.
    for (const QString& bundle : {own, derived, watch})
        makeDir(bundle);

    const QStringList candidates = SubProjectRunController::appNameCandidates(folder);
    // The project file and the folder give the same name, which is listed once.
    EXPECT_EQ(candidates, QStringList{"MyApp"});
    // The order is 428 for the project's own build, 256 for the DerivedData one and -44 for the
    // watch bundle. Pinning the exact scores means that a changed weight shows up here even when
    // the order survives.
    EXPECT_EQ(SubProjectRunController::rank(own, candidates, folder), 428);
    EXPECT_EQ(SubProjectRunController::rank(derived, candidates, folder), 256);
    EXPECT_EQ(SubProjectRunController::rank(watch, candidates, folder), -44);
    EXPECT_EQ(SubProjectRunController::locateBuiltApp(folder), own);

    // Taking away the best bundle each time shows the next in line: first the DerivedData build
    // and then, with just the watch bundle left, no result at all.
    QDir(folder + "/build").removeRecursively();
    EXPECT_EQ(SubProjectRunController::locateBuiltApp(folder), derived);
    QDir(derived).removeRecursively();
    EXPECT_EQ(SubProjectRunController::locateBuiltApp(folder), std::nullopt); // -44 is never launched
}

TEST_F(SubProjectRunTest, LocatingPrefersTheNewerOfEqualScoresAndNeverAnUnrelatedBundle)
{
    // There is no project.yml here, so the folder's name alone decides what the bundle may be
    // called.
    const QString folder = projects + "/Comet";
    makeDir(folder);
    const QString older = derivedData + "/Comet-a/Build/Products/Release/Comet.app";
    const QString newer = derivedData + "/Comet-b/Build/Products/Release/Comet.app";
    makeDir(older);
    makeDir(newer);
    // Sets access and modification time of the bundle folder itself, so the test does not depend
    // on how quickly the two were created.
    const auto setDate = [](const QString& path, qint64 unixSeconds) {
        const timespec times[2] = {{time_t(unixSeconds), 0}, {time_t(unixSeconds), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    setDate(older, 1'600'000'000);
    setDate(newer, 1'700'000'000);
    EXPECT_EQ(SubProjectRunController::locateBuiltApp(folder), newer);
    // Turning the dates round must turn the answer round. Otherwise the first check could have
    // passed merely through the order in which the folders are listed.
    setDate(older, 1'750'000'000);
    EXPECT_EQ(SubProjectRunController::locateBuiltApp(folder), older);

    // A bundle outside Build/Products is not a build product; one that names another
    // project scores below 1.
    const QString other = projects + "/Nebula";
    makeDir(other);
    makeDir(derivedData + "/Nebula-c/Index/Nebula.app");
    makeDir(derivedData + "/Unrelated-d/Build/Products/Release/Unrelated.app");
    // Two bundles exist and neither counts: Nebula.app has the right name in the wrong place, and
    // Unrelated.app the right place with the wrong name.
    EXPECT_EQ(SubProjectRunController::locateBuiltApp(other), std::nullopt);
    // The folder's own top-level bundle counts.
    makeDir(other + "/Nebula.app");
    EXPECT_EQ(SubProjectRunController::locateBuiltApp(other), other + "/Nebula.app");
}

TEST_F(SubProjectRunTest, NameCandidatesComeFromTheProjectFileAndDropWatchNames)
{
    const QString folder = projects + "/StarGazer";
    // The lines try the reader in several ways: a trailing comment, both kinds of quotes, a name
    // that differs just in case, a watch name and an empty value.
    writeFile(folder + "/project.yml", "name: Gazer # the scheme\n"
                                       "targets:\n"
                                       "  Gazer:\n"
                                       "    settings:\n"
                                       "      PRODUCT_NAME: \"Star Gazer\"\n"
                                       "      INFOPLIST_KEY_CFBundleDisplayName: 'gazer'\n"
                                       "  GazerWatch:\n"
                                       "    settings:\n"
                                       "      PRODUCT_NAME: Gazer Watch\n"
                                       "      PRODUCT_NAME: \n");
    // The project name comes first, then the folder, then the product names. 'gazer' is dropped as
    // a repeat of Gazer, "Gazer Watch" as a watch name, and the empty value adds nothing.
    EXPECT_EQ(SubProjectRunController::appNameCandidates(folder), QStringList({"Gazer", "StarGazer", "Star Gazer"}));

    // A watch project keeps its watch names.
    writeFile(folder + "/project.yml", "name: GazerWatch\n  PRODUCT_NAME: Gazer Watch\n");
    // The project name itself contains Watch, so the filter that removed "Gazer Watch" above does
    // not apply.
    EXPECT_EQ(SubProjectRunController::appNameCandidates(folder),
              QStringList({"GazerWatch", "StarGazer", "Gazer Watch"}));

    // Without a project file only the folder's name is known.
    EXPECT_EQ(SubProjectRunController::appNameCandidates(projects + "/Missing"), QStringList{"Missing"});
}

// The bundle grows step by step, and each check depends on the files left by the ones before it.
TEST_F(SubProjectRunTest, BundleExecutableIsTheNamedOneElseThePlistsElseTheOnlyOne)
{
    const QString bundle = projects + "/Kit.app";
    const QString macos = bundle + "/Contents/MacOS";
    // Sets the permissions after writing, in both directions, so calling it again for the same
    // name can also take the right to execute away.
    const auto executable = [&](const QString& name, bool runnable = true) {
        writeFile(macos + "/" + name, "#!/bin/sh\n");
        QFile::setPermissions(macos + "/" + name, runnable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           : QFile::ReadOwner | QFile::WriteOwner);
    };
    // Nothing has been created yet, so a missing bundle gives no result instead of an error.
    EXPECT_EQ(SubProjectRunController::bundleExecutable(bundle), std::nullopt);
    executable("helper");
    EXPECT_EQ(SubProjectRunController::bundleExecutable(bundle), macos + "/helper");
    executable("other");
    EXPECT_EQ(SubProjectRunController::bundleExecutable(bundle), std::nullopt); // which one?
    writeFile(bundle + "/Contents/Info.plist",
              "<dict>\n  <key>CFBundleExecutable</key>\n  <string>other</string>\n</dict>\n");
    // Two runnable files were a tie a moment ago; the property list now settles it.
    EXPECT_EQ(SubProjectRunController::bundleExecutable(bundle), macos + "/other");
    executable("Kit");
    // The file named like the bundle wins even though the property list names another.
    EXPECT_EQ(SubProjectRunController::bundleExecutable(bundle), macos + "/Kit");
    executable("Kit", false);
    // Without the right to execute, Kit is passed over and the property list decides again.
    EXPECT_EQ(SubProjectRunController::bundleExecutable(bundle), macos + "/other");
    writeFile(bundle + "/Contents/Info.plist", "<key>CFBundleExecutable</key><string>../../../evil</string>");
    // The name leads out of the MacOS folder and is not accepted. helper and other are both still
    // runnable, so the rule for a single executable cannot give an answer either.
    EXPECT_EQ(SubProjectRunController::bundleExecutable(bundle), std::nullopt);
}

TEST_F(SubProjectRunTest, WindowsOperationsTakeTheirStateFromTheServicesText)
{
    struct Case {
        const char* operation;
        QString text;
        State state;
    };
    // The state follows from the wording, as the service returns nothing but text. "STARTED"
    // counts in capitals too, a finished run goes back to idle, and "already active" is neither a
    // start nor a success and so becomes a failure.
    const QList<Case> cases{
        {"build", "✅ Windows build succeeded", State::idle()},
        {"build", "❌ Windows build failed\n[exit 1]", State::failed("Windows build failed")},
        {"run", "▶ Windows run started.", State::running()},
        {"run", "Process STARTED in background", State::running()},
        {"run", "✅ Windows run finished", State::idle()},
        {"run", "⚠️ Windows run is already active. Press Stop first.", State::failed("Windows run failed")},
        {"setup", "✅ Windows installer build succeeded", State::idle()},
        {"setup", "❌ Windows setup build failed", State::failed("Installer build failed")},
    };
    const QString path = "~/DUZIVE/Projects/Port"; // passed on as given
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // All three answers get the same text, since each case calls just one of the operations.
        windows.buildText = windows.runText = windows.setupText = c.text;
        QString text;
        if (QLatin1String(c.operation) == QLatin1String("build"))
            text = QCoro::waitFor(controller->buildWindows(path));
        else if (QLatin1String(c.operation) == QLatin1String("run"))
            text = QCoro::waitFor(controller->runWindows(path));
        else
            text = QCoro::waitFor(controller->buildWindowsInstaller(path, true));
        EXPECT_EQ(text, c.text);
        // The log equals this case's text alone, so each operation replaces what the one before it
        // left.
        EXPECT_EQ(store->runLog(), c.text);
        EXPECT_EQ(store->runState(), c.state);
    }
    // The first and last cases are a build and an installer build, so these two lines show the
    // path with its tilde unexpanded and the local flag.
    EXPECT_EQ(windows.calls.first(), "build " + path);
    EXPECT_EQ(windows.calls.last(), "setup " + path + " local");

    // Stop with nothing launched still stops the Windows run.
    controller->stop();
    // Exactly one stop, which also shows that none of the operations above asked for one.
    EXPECT_EQ(windows.stops, 1);
    // The last case left a failed state, and stopping clears that as well.
    EXPECT_EQ(store->runState(), State::idle());
}

// Needs no install or store, so it uses no fixture and works on ProcessRunner directly.
TEST(DetachedProcessTest, OnlyAChildStillRunningIsSignalled)
{
    ProcessRunner::Options options;
    options.executable = "sh";
    options.arguments = {"-c", "exit 0"};
    const ProcessRunner::Detached quick = ProcessRunner::startDetached(options);
    ASSERT_GT(quick.pid, 0) << quick.error.toStdString();
    QElapsedTimer timer;
    timer.start();
    // The child ends by itself at an unknown moment, so the test waits for up to 10 seconds before
    // it asks for a signal.
    while (ProcessRunner::isDetachedRunning(quick.pid) && timer.elapsed() < 10'000)
        QThread::msleep(10);
    EXPECT_FALSE(ProcessRunner::isDetachedRunning(quick.pid));
    EXPECT_FALSE(ProcessRunner::terminateDetached(quick.pid)); // ended: its id may be another's now
    EXPECT_FALSE(ProcessRunner::terminateDetached(1));         // never ours

    options.executable = "/nonexistent/program";
    const ProcessRunner::Detached missing = ProcessRunner::startDetached(options);
    // A program that cannot be started is reported in the return value: -1 as the id and an error
    // that begins with the program's path.
    EXPECT_EQ(missing.pid, -1);
    EXPECT_TRUE(missing.error.startsWith("/nonexistent/program: ")) << missing.error.toStdString();
}

} // namespace
