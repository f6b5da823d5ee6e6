/*
 * Drives the documentation store with a fake generator that records its runs, to check when it
 * generates and for which changed file. Saves and opens enter through the store, and the tests
 * pump the event loop until runs, log lines or recorded times appear. Time moves by the test
 * clock: a save must have found its project before the clock is advanced. For the application's
 * own source tree a real Python script runs as well.
 */
#include "services/docs/ProjectDocStore.h"

#include "platform/Utf8File.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include "support/EventLoopWait.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <QMutex>

using namespace std::chrono_literals;

namespace {

class ProjectDocStoreTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        TestHomeFixture::SetUp();
        // Each run is kept as the project path relative to the test home, a bar and the changed
        // file, or a dash when no changed file was passed. The lock is needed because the store
        // may call this from a pool thread while the test reads the list.
        store.setGenerator([this](const QString& project, const std::optional<QString>& changed) {
            QMutexLocker lock(&mutex);
            runs << QDir(testHome.path(QString())).relativeFilePath(project) + QStringLiteral(" | ")
                        + changed.value_or(QStringLiteral("-"));
            // A project named "Idle" has nothing to write.
            if (project.endsWith(QLatin1String("/Idle")))
                return ProjectDocResult{QStringLiteral("nothing"), 0, 0};
            return ProjectDocResult{QStringLiteral("done"), 1, 0};
        });
        StudioLog::clear();
        DuziveInstallLayout::resetForTesting();
    }
    void TearDown() override
    {
        // The variable goes before the layout is reset, so a later lookup cannot pick up this
        // test's source tree again.
        qunsetenv("DUZIVE_SOURCE_ROOT");
        DuziveInstallLayout::resetForTesting();
        TestHomeFixture::TearDown();
    }
    // Whether a generation time is recorded, once it is (a short look when it should not be).
    bool generatedFor(const QString& relative, std::chrono::milliseconds limit = 10s)
    {
        // The store's map is keyed by normalized paths; a raw path could miss its entry.
        const QString key = WorkspaceBoundaryGuard::normalizeWorkspacePath(at(relative));
        return processEventsUntil([&] { return store.lastGeneratedAt().contains(key); }, limit);
    }
    // The first log line that begins with `prefix`, once there is one.
    static QString logLine(const QString& prefix)
    {
        QString found;
        // The limit is long because some of these lines come only after a Python process has
        // ended. An empty string means that no such line came in time.
        processEventsUntil([&] {
            for (const StudioLogEntry& entry : StudioLog::entries()) {
                if (entry.message.startsWith(prefix)) {
                    found = entry.message;
                    return true;
                }
            }
            return false;
        }, 60s);
        return found;
    }
    QString at(const QString& relative) const { return testHome.path(relative); }
    // The runs once `count` arrived; a short look for runs that should not come.
    // Saves find their project on the pool: waited for before the clock moves on.
    void placed()
    {
        processEventsUntil([&] { return !store.isFindingProjects(); });
    }

    QStringList waitForRuns(int count, std::chrono::milliseconds limit = 10s)
    {
        // The list is not cleared within a test, so the count is the total since the test began.
        // On a time-out fewer runs come back.
        processEventsUntil([&] {
            QMutexLocker lock(&mutex);
            return runs.size() >= count;
        }, limit);
        QMutexLocker lock(&mutex);
        return runs;
    }

    TestClock::Scope clock;
    ProjectDocStore store;
    QMutex mutex;
    QStringList runs;
};

TEST_F(ProjectDocStoreTest, SavesInAProjectGiveOneRunForTheLastFileAfterTheQuietTime)
{
    // A project.yml file or an .xcodeproj folder marks a project root; Loose has neither.
    ASSERT_TRUE(writeTestFile(at("Projects/App/project.yml"), "name: App\n"));
    ASSERT_TRUE(QDir().mkpath(at("Projects/Kit/Kit.xcodeproj")));
    ASSERT_TRUE(QDir().mkpath(at("Projects/App/Sources/Deep")));
    ASSERT_TRUE(QDir().mkpath(at("Loose")));

    store.scheduleRegenerationForFile(at("Projects/App/Sources/A.swift"));
    placed();
    clock.clock().advance(1000ms);
    store.scheduleRegenerationForFile(at("Projects/App/Sources/Deep/B.swift"));
    store.scheduleRegenerationForFile(at("Loose/c.txt")); // in no project: nothing
    placed();
    // The second save at 1000 ms restarted the 1500 ms wait: at 2499 ms nothing has run, and 1 ms
    // later the single run comes.
    clock.clock().advance(1499ms);
    EXPECT_TRUE(waitForRuns(1, 50ms).isEmpty());
    clock.clock().advance(1ms);
    EXPECT_EQ(waitForRuns(1), QStringList{"Projects/App | Sources/Deep/B.swift"});
    EXPECT_TRUE(store.pendingRegen().isEmpty());

    // Two projects in one quiet time: the latest file travels with its own project only.
    store.scheduleRegenerationForFile(at("Projects/App/Sources/A.swift"));
    store.scheduleRegenerationForFile(at("Projects/Kit/K.swift"));
    placed();
    clock.clock().advance(1500ms);
    // mid(1) leaves out the run from the first part, and sorting makes the check independent of
    // which project ran first. The later save in Kit replaced App's file as the latest one, so App
    // runs without a changed file.
    QStringList both = waitForRuns(3).mid(1);
    both.sort();
    EXPECT_EQ(both, QStringList({"Projects/App | -", "Projects/Kit | K.swift"}));
    EXPECT_TRUE(generatedFor("Projects/App"));
    EXPECT_TRUE(generatedFor("Projects/Kit"));

    // A run that wrote nothing leaves no time behind.
    ASSERT_TRUE(writeTestFile(at("Projects/Idle/project.yml"), "name: Idle\n"));
    store.scheduleRegenerationForFile(at("Projects/Idle/main.swift"));
    placed();
    clock.clock().advance(1500ms);
    EXPECT_EQ(waitForRuns(4).last(), "Projects/Idle | main.swift");
    // The log line shows that the run has ended, which gives the short look for a missing time its
    // meaning.
    EXPECT_FALSE(logLine("Doc regen: nothing").isEmpty());
    EXPECT_FALSE(generatedFor("Projects/Idle", 50ms));
}

TEST_F(ProjectDocStoreTest, OpeningGeneratesOnlyWhenTheArchitecturePageIsMissing)
{
    ASSERT_TRUE(writeTestFile(at("Projects/Done/Docs/ARCHITECTURE.md"), "# A\n"));
    store.ensureDocsOnOpen(at("Projects/Done"));
    store.ensureDocsOnOpen(at("Projects/New"));
    EXPECT_EQ(waitForRuns(1), QStringList{"Projects/New | -"});
    EXPECT_EQ(waitForRuns(2, 50ms).size(), 1);
    EXPECT_EQ(logLine("Auto-docs on open: "), "Auto-docs on open: done");
    EXPECT_TRUE(generatedFor("Projects/New"));
    EXPECT_FALSE(generatedFor("Projects/Done", 50ms));
}

TEST_F(ProjectDocStoreTest, TheOwnSourceTreeRunsItsCodeDocsScript)
{
    const QString source = WorkspaceBoundaryGuard::normalizeWorkspacePath(at("Code/OwnTree"));
    ASSERT_TRUE(writeTestFile(source + "/Docs/ARCHITECTURE.md", "# A\n"));
    ASSERT_TRUE(writeTestFile(source + "/project.yml", "name: OwnTree\n"));
    // Names the test's folder as the application's own source tree, which is what makes the store
    // add the script step.
    qputenv("DUZIVE_SOURCE_ROOT", source.toUtf8());

    // Without the script: the docs are there, yet opening still reports the skipped step.
    store.ensureDocsOnOpen(source);
    EXPECT_EQ(logLine("⚠️"), "⚠️ DUZIVE code docs skipped (open): build_code_docs.py not found.");
    // A time is recorded although the generator did not run and the script was skipped.
    EXPECT_TRUE(generatedFor("Code/OwnTree"));
    EXPECT_TRUE(waitForRuns(1, 50ms).isEmpty());

    ASSERT_TRUE(writeTestFile(source + "/build_code_docs.py", "print('wrote 3 pages')\n"));
    store.ensureDocsOnOpen(source);
    EXPECT_EQ(logLine("✅ DUZIVE"), "✅ DUZIVE code docs refreshed (open).\nwrote 3 pages");
    // The code docs go beside the source tree, under its parent folder, and the mirror goes under
    // the home folder.
    EXPECT_EQ(Utf8File::read(source + "/Docs/CODE_DOCS.md"),
              "# DUZIVE per-file code docs\n\nGenerated from the repository root with:\n\n`python3 build_code_docs.py`\n\n"
              "Outputs:\n\n- Markdown: `" + at("Code") + "/docs/code/duzive/markdown`\n- PDFs: `" + at("Code")
                  + "/docs/code/duzive/pdfs`\n- Code-PDFs mirror: `" + testHome.home()
                  + "/DUZIVE/Projects/Code-PDFs`\n\nOpen `index.json` in those folders to see the full per-file list.");

    // A save of a code file runs the script after the set; a text file only the set.
    StudioLog::clear();
    ASSERT_TRUE(writeTestFile(source + "/build_code_docs.py", "import sys\nprint('half done')\nsys.exit(1)\n"));
    store.scheduleRegenerationForFile(source + "/Sources/App.swift");
    placed();
    clock.clock().advance(1500ms);
    const QString failed = logLine("❌");
    EXPECT_TRUE(failed.startsWith("❌ DUZIVE code docs (save) failed.\nhalf done")) << failed.toStdString();
    EXPECT_TRUE(failed.endsWith("[exit 1]")) << failed.toStdString();
    EXPECT_EQ(waitForRuns(1), QStringList{"Code/OwnTree | Sources/App.swift"});

    // logLine gives the first match, so the earlier failure has to be cleared or it would be found
    // again.
    StudioLog::clear();
    ASSERT_TRUE(writeTestFile(source + "/build_code_docs.py", "raise ValueError('boom')\n"));
    store.scheduleRegenerationForFile(source + "/Sources/App.swift");
    placed();
    clock.clock().advance(1500ms);
    // Python writes a traceback to standard error, so this shows that the error stream reaches the
    // log too.
    const QString traceback = logLine("❌");
    EXPECT_TRUE(traceback.startsWith("❌ DUZIVE code docs (save) failed.\n") && traceback.contains("Traceback")
                && traceback.contains("ValueError: boom"))
        << traceback.toStdString();

    StudioLog::clear();
    store.scheduleRegenerationForFile(source + "/notes.txt");
    placed();
    clock.clock().advance(1500ms);
    // Two saves of App.swift came before, so this is run 3. Its log line is waited for next,
    // because the scan below proves nothing until the run is over.
    EXPECT_EQ(waitForRuns(3).last(), "Code/OwnTree | notes.txt");
    EXPECT_FALSE(logLine("Doc regen: ").isEmpty());
    for (const StudioLogEntry& entry : StudioLog::entries())
        EXPECT_FALSE(entry.message.contains("code docs")) << entry.message.toStdString();
}

} // namespace
