/*
 * Builds the registry under test and the helpers that make its input: folder() puts a dated folder
 * on disk, while project() makes a record for a path without touching the disk. Both default to
 * the same second, 1'700'000'000, so dates tie unless a test sets them. SetUp creates the store
 * before the registry that points to it, and TearDown goes in reverse.
 */
#pragma once

#include "foundation/DuziveInstallLayoutFixture.h"
#include "support/TestClock.h"

#include "platform/PathText.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"

#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A home with no install layout (the Projects folder is ~/DUZIVE/Projects), a test clock,
// and a registry over its own sub-project list.
class ProjectRegistryTestBase : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        projectsRoot = DuziveInstallLayout::projectsRoot();
        makeDir(projectsRoot);
        subProjects = std::make_unique<SubProjectStore>();
        registry = std::make_unique<ProjectRegistry>(nullptr, subProjects.get());
    }

    void TearDown() override
    {
        // The registry was given a raw pointer to the store, so it has to go first.
        registry.reset();
        subProjects.reset();
        DuziveInstallLayoutFixture::TearDown();
    }

    // A folder under `root` (the Projects folder by default) holding `marker`, dated.
    QString folder(const QString& name, qint64 unixSeconds = 1'700'000'000, const QString& marker = "README.md",
                   QString root = {})
    {
        const QString path = PathText::join(root.isEmpty() ? projectsRoot : root, name);
        writeFile(PathText::join(path, marker));
        // Dated last, because creating the marker inside changes the folder's modification time.
        setDate(path, unixSeconds);
        return path;
    }

    // Sets access and modification time alike. A failed assertion returns from this helper only;
    // the calling test goes on.
    static void setDate(const QString& path, qint64 unixSeconds)
    {
        const timespec times[2] = {{time_t(unixSeconds), 0}, {time_t(unixSeconds), 0}};
        // With AT_SYMLINK_NOFOLLOW a link is dated itself, not its target.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
            << path.toStdString();
    }

    static QDateTime unix(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    static ScaffoldedProject project(const QString& name, const QString& path, qint64 unixSeconds = 1'700'000'000,
                                     const QString& type = QStringLiteral("apple_app"))
    {
        return {name, path, type, unix(unixSeconds)};
    }

    static QStringList names(const QList<ScaffoldedProject>& projects)
    {
        QStringList result;
        for (const ScaffoldedProject& p : projects)
            result << p.name;
        return result;
    }

    static void resumeDiscovery() { ProjectDiscovery::discoveryPaused.set(false); }

    TestClock::Scope clock;
    QString projectsRoot;
    std::unique_ptr<SubProjectStore> subProjects;
    std::unique_ptr<ProjectRegistry> registry;
};
