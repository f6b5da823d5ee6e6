/*
 * Scaffolds projects below the test home's projects root and compares three results with each
 * other: the report text, the files on disk, and what ProjectRegistry and SubProjectStore
 * remember. The stores are shared by the whole process, so the fixture empties them before and
 * after each test. Most tests go through ProjectScaffolder::scaffold; the last one calls the
 * writer directly to reach a case where the folder does not exist. Failure tests also check that
 * nothing was recorded, since a registry entry stands for a project that was written completely.
 */
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/generation/CodeQualityGate.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/generation/ProjectScaffolderWriter.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

class ProjectScaffolderScaffoldTest : public TestHomeFixture {
protected:
    ProjectScaffolderScaffoldTest()
    {
        // The layout is reset before the stores are touched, so a projects root worked out by an
        // earlier test is not carried into this one.
        DuziveInstallLayout::resetForTesting();
        // Generated projects are recorded only while discovery runs; templates always.
        ProjectDiscovery::discoveryPaused.set(false);
        ProjectRegistry::shared().setProjects({});
        SubProjectStore::shared().setSubProjects({});
        SubProjectStore::shared().setActiveSubProject(std::nullopt);
    }
    // Undoes the constructor's store changes. This body runs before the base fixture is destroyed,
    // so the test home's fixture is still there while the stores are emptied.
    ~ProjectScaffolderScaffoldTest() override
    {
        SubProjectStore::shared().setSubProjects({});
        SubProjectStore::shared().setActiveSubProject(std::nullopt);
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    static QString projects() { return DuziveInstallLayout::projectsRoot(); }
    static QString folderOf(const QString& name) { return PathText::join(projects(), name); }
    // Every file under the projects root, relative to it, sorted.
    static QStringList filesUnderProjects()
    {
        QStringList files;
        QDirIterator it(projects(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next().mid(projects().size() + 1));
        files.sort();
        return files;
    }
    // Takes the file names back out of a report, in the order they were printed. The bullet prefix
    // is four characters long (two spaces, the bullet, one space), so "  • build.sh" gives
    // "build.sh"; lines without it, such as the heading and the "Next:" line, are passed over.
    static QStringList reportedFiles(const QString& report)
    {
        QStringList files;
        for (const QString& line : report.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("  • ")))
                files.append(line.mid(4));
        }
        return files;
    }
    // An unreadable file turns into a marker text, so a comparison fails with a visible
    // "<missing>" instead of looking like an empty file.
    static QString read(const QString& path) { return Utf8File::read(path).value_or(QStringLiteral("<missing>")); }

    // Time moves only when a test advances it, which lets the backup test work out the exact name
    // of a stamped folder.
    TestClock::Scope clockScope;
};

TEST_F(ProjectScaffolderScaffoldTest, EachKindWritesItsFilesInOrderAndRecordsTheUsedKind)
{
    // One scaffold call and its expected outcome. The typed kind may be loose, such as "IOS App",
    // while the recorded one is the normalised "ios_app" that must appear in both the report and
    // the registry.
    struct Case {
        QString typed;
        QString name;
        QString folder;
        QString recorded;
        QStringList files;
        QString next;
    };
    const QString generatorNext = QStringLiteral("\n\nNext: use build_project or run_terminal to compile/run.");
    const QString appleNext = QStringLiteral("\n\nNext: bash build.sh or build_project apple_app");
    const QStringList fastapi{"requirements.txt", "app/main.py", "deploy.sh", "README.md"};
    // The order of the rows matters to the checks after the loop: Harbor is the last apple_app
    // row, so it must still be the active sub-project once the other kinds have run. A new
    // apple_app row placed after it would change that expectation. The name "Orvane" gets a larger
    // set of iOS files than "Pocket" does, so both are listed.
    const QList<Case> cases{
        {"Apple App", "Tide", "Tide", "apple_app", {"project.yml", "build.sh", "README.md", "Sources/TideApp.swift"}, appleNext},
        {"swift app", "Harbor", "Harbor", "apple_app",
         {"project.yml", "build.sh", "README.md", "Sources/HarborApp.swift"}, appleNext},
        {"ios_app", "Pocket", "Pocket", "ios_app",
         {"project.yml", "Sources/PocketApp.swift", "Sources/ContentView.swift", "build.sh"}, generatorNext},
        {"IOS App", "Orvane", "Orvane", "ios_app",
         {"project.yml", "Sources/OrvaneApp.swift", "Sources/OrvaneTheme.swift", "Sources/OrvaneModels.swift",
          "Sources/OrvaneAudio.swift", "Sources/OrvaneShellView.swift", "Sources/RadioTabView.swift",
          "Sources/BrowseTabView.swift", "Sources/SettingsTabView.swift", "Sources/ContentView.swift", "build.sh"},
         generatorNext},
        {"web_server", "Beacon", "Beacon", "web_server", fastapi, generatorNext},
        {"Admin Panel", "Console", "Console", "admin_panel", fastapi, generatorNext},
        {"C++", "Counter", "Counter", "c++", {"CMakeLists.txt", "src/main.cpp", "build.sh"}, generatorNext},
        {"arduino_sketch", "Blink", "Blink", "arduino_sketch", {"Blink.ino"}, generatorNext},
        {"website", "Folio", "Folio", "website", {"index.html", "style.css", "app.js"}, generatorNext},
        {"bash", "Shipper", "Shipper", "bash", {"deploy.sh", "install.sh", "README.md"}, generatorNext},
        {"drone_server", "Rover", "Rover", "drone_server",
         {"requirements.txt", "app/main.py", "deploy.sh", "README.md", "app/routes/drive.py"}, generatorNext},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString folder = folderOf(c.folder);
        const ToolResult result = ProjectScaffolder::scaffold(c.typed, c.name, projects(), QString());
        EXPECT_TRUE(result.ok);
        const QString& report = result.text;
        // For the first row this expects "✅ Scaffolded apple_app 'Tide' → ", the folder, a blank
        // line and "Files (4):". The count comes from the row's own list, so adding a generated
        // file means changing just that list.
        EXPECT_TRUE(report.startsWith(QStringLiteral("✅ Scaffolded ") + c.recorded + QStringLiteral(" '") + c.name
                                      + QStringLiteral("' → ") + folder + QStringLiteral("\n\nFiles (")
                                      + QString::number(c.files.size()) + QStringLiteral("):\n")))
            << report.toStdString();
        EXPECT_TRUE(report.endsWith(c.next)) << report.toStdString();
        // Compares the lists without sorting, so a change in the order of writing fails as well as
        // a missing or extra file.
        EXPECT_EQ(reportedFiles(report), c.files);
        for (const QString& file : c.files)
            EXPECT_TRUE(QFileInfo(PathText::join(folder, file)).isFile()) << file.toStdString();
        // The newest project is expected at the front of the registry, which is why the first
        // entry is compared after each scaffold although earlier rows stay recorded.
        const QList<ScaffoldedProject> recorded = ProjectRegistry::shared().projects();
        ASSERT_FALSE(recorded.isEmpty());
        EXPECT_EQ(recorded.first().path, folder);
        EXPECT_EQ(recorded.first().type, c.recorded);
    }
    // Templates also become the active sub-project, with a runnable build script.
    const std::optional<SubProjectEntry>& active = SubProjectStore::shared().activeSubProject();
    // Stops the test here when no sub-project is active, because the next lines dereference the
    // optional.
    ASSERT_TRUE(active);
    EXPECT_EQ(active->path, folderOf(QStringLiteral("Harbor")));
    EXPECT_EQ(active->type, QStringLiteral("apple_app"));
    // The mask leaves only the owner's execute bit, so the other permission bits, which can differ
    // between systems, do not affect the check.
    EXPECT_EQ(QFileInfo(folderOf(QStringLiteral("Harbor")) + QStringLiteral("/build.sh")).permissions()
                  & QFileDevice::ExeOwner,
              QFileDevice::ExeOwner);
    // Only the admin kind serves the admin page.
    EXPECT_TRUE(read(folderOf(QStringLiteral("Console")) + QStringLiteral("/app/main.py")).contains("\"/admin\""));
    EXPECT_FALSE(read(folderOf(QStringLiteral("Beacon")) + QStringLiteral("/app/main.py")).contains("/admin"));
    EXPECT_TRUE(read(folderOf(QStringLiteral("Rover")) + QStringLiteral("/app/main.py")).contains("Vodozev Drone Server"));
}

TEST_F(ProjectScaffolderScaffoldTest, EveryGeneratedProjectPassesTheCommentAudit)
{
    // The agent is asked to comment what it writes; the starter projects set the example.
    for (const char* kind : {"apple_app", "ios_app", "admin_panel", "cpp_app", "arduino", "html_site", "shell_script",
                             "drone_server"}) {
        SCOPED_TRACE(kind);
        // Each kind gets a folder of its own: "ios_app" becomes "Orvaneiosapp". The audit
        // therefore never sees files left by another kind.
        const QString name = QStringLiteral("Orvane") + QString::fromLatin1(kind).remove(QLatin1Char('_'));
        const QString report = ProjectScaffolder::scaffold(QLatin1String(kind), name, projects(), QString()).text;
        // The audit says something about the generated code only if the scaffold succeeded, so a
        // failure ends the test with the report shown.
        ASSERT_TRUE(report.startsWith(QStringLiteral("✅"))) << report.toStdString();
        EXPECT_EQ(CodeQualityGate::auditComments(folderOf(name)),
                  QStringLiteral("✅ Comment audit: looks OK (functions have comments)"));
    }
}

TEST_F(ProjectScaffolderScaffoldTest, RefusalsLeaveNothingOnDisk)
{
    // A request that must be refused, with the whole error text; the comparison is exact, so
    // rewording a message means changing it here too.
    struct Case {
        QString type;
        QString name;
        QString error;
    };
    const QList<Case> cases{
        // The kind is quoted as typed, not as normalised.
        {"Rocket Ship", "Apollo",
         "Error: unknown project_type 'Rocket Ship'. Use: apple_app, mac_orvane, ios_app, python_server, cpp_app, "
         "arduino, html_site, shell_script, admin_panel"},
        {"cpp_app", "an app named MakeItHappen", "Error: invalid project name — use a short professional name (e.g. Orvane, "
                               "RovevovovareRurEvirori), not the full chat message."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const ToolResult result = ProjectScaffolder::scaffold(c.type, c.name, projects(), QString());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.text, c.error);
    }
    // Looked at once after both refusals. An absent projects root also gives an empty list, so the
    // check holds whether or not the root itself was created.
    EXPECT_TRUE(QDir(projects()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(ProjectRegistry::shared().projects().isEmpty());
}

TEST_F(ProjectScaffolderScaffoldTest, VoiceRecorderGoesToItsFixedFolderOnly)
{
    const QString report = ProjectScaffolder::scaffold(QStringLiteral("Voice Recorder Pro"), QStringLiteral("Memo"),
                                                       projects(), QString())
                               .text;
    // The folder does not follow the given name: "Memo" shows up in the report and in the README's
    // title, while the path stays VoiceRecorderPro.
    const QString fixed = folderOf(QStringLiteral("VoiceRecorderPro"));
    EXPECT_TRUE(report.startsWith(QStringLiteral("✅ Scaffolded VoiceRecorder-Pro sub-project 'Memo' → ") + fixed
                                  + QStringLiteral("\n\nFiles (20):\n  • project.yml\n  • build.sh\n  • README.md\n"
                                                   "  • Sources/VoiceRecorderProApp.swift\n")))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n\nNext: Run from Canvas (▶ Run) or bash build.sh")));
    // An exact list rather than an existence check, so an additional "Memo" folder would fail the
    // test.
    EXPECT_EQ(QDir(projects()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"VoiceRecorderPro"});
    EXPECT_TRUE(read(fixed + QStringLiteral("/README.md")).startsWith(QStringLiteral("# Memo\n")));
    ASSERT_TRUE(SubProjectStore::shared().activeSubProject());
    EXPECT_EQ(SubProjectStore::shared().activeSubProject()->type, QStringLiteral("voice_recorder_pro"));
}

TEST_F(ProjectScaffolderScaffoldTest, AFailedWriteKeepsEarlierFilesAndRecordsNothing)
{
    const QString folder = folderOf(QStringLiteral("Counter"));
    // A file where the sources' folder belongs makes the second file unwritable.
    ASSERT_TRUE(writeTestFile(folder + QStringLiteral("/src"), "in the way"));

    const QString report = ProjectScaffolder::scaffold(QStringLiteral("cpp_app"), QStringLiteral("Counter"), projects(), {}).text;

    // Only the beginning is compared, because the reason that follows the colon may depend on the
    // system.
    EXPECT_TRUE(report.startsWith(QStringLiteral("Error writing src/main.cpp: "))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("✅")));
    // Files are written in list order and the first failure ends the run: CMakeLists.txt comes
    // before src/main.cpp and stays, while build.sh comes after it and is never written.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/CMakeLists.txt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/build.sh")));
    EXPECT_TRUE(ProjectRegistry::shared().projects().isEmpty());
}

TEST_F(ProjectScaffolderScaffoldTest, AUsersDifferingFileIsBackedUpBeforeItIsReplaced)
{
    const QString folder = folderOf(QStringLiteral("Folio"));
    ASSERT_TRUE(writeTestFile(folder + QStringLiteral("/index.html"), "<p>my own page</p>"));
    // A file that already holds exactly the generated text needs no copy.
    ASSERT_TRUE(writeTestFile(folder + QStringLiteral("/style.css"), "placeholder"));
    // The first scaffold meets two foreign files and must back up both. The compared 12 characters
    // are the check mark, a space and the ten letters of "Scaffolded".
    ASSERT_EQ(ProjectScaffolder::scaffold(QStringLiteral("html"), QStringLiteral("Folio"), projects(), {})
                  .text.left(12),
              QStringLiteral("✅ Scaffolded"));
    // Reads back the generated style sheet and writes the same text again, which sets up a file
    // that is present but does not differ.
    const QString css = read(folder + QStringLiteral("/style.css"));
    ASSERT_TRUE(writeTestFile(folder + QStringLiteral("/style.css"), css.toUtf8()));
    // Moves to another second so that a copy made by the next scaffold would land in a new stamped
    // folder instead of hiding in the first one.
    clockScope.clock().advance(std::chrono::seconds(5));

    const QString report = ProjectScaffolder::scaffold(QStringLiteral("html"), QStringLiteral("Folio"), projects(), {}).text;

    EXPECT_TRUE(report.startsWith(QStringLiteral("✅ Scaffolded html 'Folio'"))) << report.toStdString();
    // Goes back the five seconds to the time of the first scaffold. With the clock now at 12:00:05
    // UTC the folder's name ends in "T120000Z".
    const QString firstStamp = (Clock::shared().now().addSecs(-5)).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString backups = folder + QStringLiteral("/.vodozev/scaffold-backup/");
    EXPECT_EQ(read(backups + firstStamp + QStringLiteral("/index.html")), QStringLiteral("<p>my own page</p>"));
    EXPECT_EQ(read(backups + firstStamp + QStringLiteral("/style.css")), QStringLiteral("placeholder"));
    // The second scaffold found only its own texts: no further copies.
    EXPECT_EQ(QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{firstStamp});
    // The user's page was really replaced after being copied, and the project's name reached the
    // title.
    EXPECT_TRUE(read(folder + QStringLiteral("/index.html")).contains(QStringLiteral("<title>Folio</title>")));
}

} // namespace

namespace {

TEST_F(ProjectScaffolderScaffoldTest, AProjectFolderDeletedBeforeItsFilesAreWrittenIsNotMadeAgain)
{
    const QString gone = folderOf(QStringLiteral("Deleted"));
    // The folder was never created in this test, which looks the same to the writer as one deleted
    // a moment earlier. Creating missing parents for Sources/App.swift would bring the project
    // back, so the writer has to report an error instead.
    const ProjectScaffolderWriter::Outcome outcome
        = ProjectScaffolderWriter::writeFiles(gone, {{QStringLiteral("Sources/App.swift"), QStringLiteral("app")}});
    EXPECT_EQ(outcome.error, QStringLiteral("Error writing Sources/App.swift: the project folder is gone"));
    EXPECT_TRUE(outcome.written.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(gone));
}

} // namespace
