/*
 * Checks when ProjectDocStore asks for a project's docs to be generated and which changed file it
 * passes along. The fixture puts in a generator that just records its calls; a test then schedules
 * or opens projects, moves the test clock by hand and compares the recorded lines. The generator
 * and the waiting test share the run list, so both take the mutex around it.
 */
#include "services/generation/ProjectDocStore.h"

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
        // An entry holds the project relative to the home, then the changed file or a dash, for
        // instance "Projects/Kit | K.swift".
        store.setGenerator([this](const QString& project, const std::optional<QString>& changed) {
            QMutexLocker lock(&mutex);
            runs << QDir(testHome.path(QString())).relativeFilePath(project) + QStringLiteral(" | ")
                        + changed.value_or(QStringLiteral("-"));
            return QStringLiteral("done");
        });
    }
    QString at(const QString& relative) const { return testHome.path(relative); }
    // The runs once `count` arrived; a short look for runs that should not come.
    QStringList waitForRuns(int count, std::chrono::milliseconds limit = 10s)
    {
        // Running out of time is no error here: the list is returned as it stands and the caller's
        // comparison decides.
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
    ASSERT_TRUE(writeTestFile(at("Projects/App/project.yml"), "name: App\n"));
    ASSERT_TRUE(QDir().mkpath(at("Projects/Kit/Kit.xcodeproj")));
    ASSERT_TRUE(QDir().mkpath(at("Projects/App/Sources/Deep")));
    ASSERT_TRUE(QDir().mkpath(at("Loose")));

    store.scheduleRegenerationForFile(at("Projects/App/Sources/A.swift"));
    clock.clock().advance(1000ms);
    store.scheduleRegenerationForFile(at("Projects/App/Sources/Deep/B.swift"));
    store.scheduleRegenerationForFile(at("Loose/c.txt")); // in no project: nothing
    // The save at 1000 ms restarts the wait, so nothing may run at 2499 ms; the run is due at 2500
    // ms, 1500 ms after the last save.
    clock.clock().advance(1499ms);
    EXPECT_TRUE(waitForRuns(1, 50ms).isEmpty());
    clock.clock().advance(1ms);
    EXPECT_EQ(waitForRuns(1), QStringList{"Projects/App | Sources/Deep/B.swift"});
    EXPECT_TRUE(store.pendingRegen().isEmpty());

    // Two projects in one quiet time: the latest file travels with its own project only.
    store.scheduleRegenerationForFile(at("Projects/App/Sources/A.swift"));
    store.scheduleRegenerationForFile(at("Projects/Kit/K.swift"));
    clock.clock().advance(1500ms);
    // Drops the run already checked above. The two new ones are sorted because the order between
    // projects is not part of the check.
    QStringList both = waitForRuns(3).mid(1);
    both.sort();
    EXPECT_EQ(both, QStringList({"Projects/App | -", "Projects/Kit | K.swift"}));
}

TEST_F(ProjectDocStoreTest, OpeningGeneratesOnlyWhenTheArchitecturePageIsMissing)
{
    ASSERT_TRUE(writeTestFile(at("Projects/Done/Docs/ARCHITECTURE.md"), "# A\n"));
    store.ensureDocsOnOpen(at("Projects/Done"));
    store.ensureDocsOnOpen(at("Projects/New"));
    EXPECT_EQ(waitForRuns(1), QStringList{"Projects/New | -"});
    EXPECT_EQ(waitForRuns(2, 50ms).size(), 1);
}

} // namespace
