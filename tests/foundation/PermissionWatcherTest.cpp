/*
 * Checks that PermissionWatcher posts a notification once when an unusable install becomes usable
 * again. The fixture counts these posts from NotificationHub, while the tests either advance a
 * fake clock or call tick() themselves.
 */
#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/NotificationHub.h"
#include "services/foundation/PermissionWatcher.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <chrono>

using namespace std::chrono_literals;

class PermissionWatcherTest : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        PermissionWatcher::resetForTesting();
    }
    void TearDown() override
    {
        // Resets the watcher before the base class takes the layout and home state away from under
        // it.
        PermissionWatcher::resetForTesting();
        DuziveInstallLayoutFixture::TearDown();
    }

    // Lets pending events run first, then gives the running total since the fixture was built; it
    // is never set back to zero.
    int restoredCount()
    {
        QCoreApplication::processEvents();
        return m_restored;
    }

private:
    int m_restored = 0;
    // Connected at construction, so it listens before SetUp() runs. The comparison adds 1 for the
    // awaited name and 0 for others.
    QMetaObject::Connection m_connection = QObject::connect(
        &NotificationHub::shared(), &NotificationHub::posted,
        [this](const QString& name, const QVariantMap&) { m_restored += name == "duzive.permissionRestored"; });

protected:
    // The hub is shared and outlives the test, and the lambda holds a pointer to this fixture, so
    // the connection must be cut here.
    ~PermissionWatcherTest() override { QObject::disconnect(m_connection); }
};

TEST_F(PermissionWatcherTest, PostsWhenInstallBecomesReachableAgain)
{
    TestClock::Scope time;
    const auto layout = installAt(testHome.path("vol/DUZIVE"));
    PermissionWatcher::start();
    PermissionWatcher::start(); // a second start adds no second timer

    time.clock().advance(60s);
    EXPECT_EQ(restoredCount(), 0) << "usable all along";

    // Without its projects folder the layout is no longer usable; losing it posts nothing, only
    // the return does.
    ASSERT_TRUE(QDir().rename(layout.projectsPath, layout.projectsPath + ".away"));
    time.clock().advance(60s);
    EXPECT_EQ(restoredCount(), 0);

    ASSERT_TRUE(QDir().rename(layout.projectsPath + ".away", layout.projectsPath));
    // The clock stands at 120 s, so this reaches 179 s, just short of the next check at 180 s.
    time.clock().advance(59s);
    EXPECT_EQ(restoredCount(), 0);
    time.clock().advance(1s);
    EXPECT_EQ(restoredCount(), 1);

    time.clock().advance(120s);
    EXPECT_EQ(restoredCount(), 1) << "posted once per recovery";
}

TEST_F(PermissionWatcherTest, LayoutWrittenByInstallerCountsAsRestored)
{
    // This tick finds no usable install, which gives the second tick a change to report.
    PermissionWatcher::tick();
    EXPECT_EQ(restoredCount(), 0);

    // The installer writes the file from another process.
    const auto layout = layoutAt(testHome.path("inst/DUZIVE"));
    makeDir(layout.appBundlePath);
    makeDir(layout.projectsPath);
    writeFile(DuziveInstallLayout::appSupportDirectory() + "/install-layout.json", layout.toJson());
    PermissionWatcher::tick();
    EXPECT_EQ(restoredCount(), 1);
}
