#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFile>

namespace {

class WritableRootMatchTest : public DuziveInstallLayoutFixture {
protected:
    QString projects() const { return inHome("DUZIVE/Projects"); }
    QString appSupport() const { return testHome.dataHome() + QStringLiteral("/DUZIVE"); }
};

TEST_F(WritableRootMatchTest, RootsThemselvesAndPathsBelowThem)
{
    using WorkspaceBoundaryGuard::pathMatchesAnyWritableRoot;
    const struct {
        QString path;
        bool matches;
    } cases[] = {
        {projects(), true},
        {projects() + "/App/Sources/main.swift", true},
        {inHome("DUZIVE/Data/cloud-temp/42"), true},
        {appSupport(), true},
        {appSupport() + "/Projects/Old", true},
        {inHome("DUZIVE/ProjectsOld"), false}, // a shared prefix is no parent folder
        {inHome("DUZIVE"), false},             // the install folder itself holds the application
        {inHome("duzive/projects/App"), false}, // compared as given, letter case included
        {inHome("Desktop/App"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathMatchesAnyWritableRoot(c.path), c.matches) << c.path.toStdString();
}

TEST_F(WritableRootMatchTest, TextualOnlyUnlikeTheOutsideTest)
{
    // A link inside Projects that leads out still matches textually; the write
    // boundary's own test resolves it and refuses.
    const QString outside = testHome.path("elsewhere");
    makeDir(outside);
    makeDir(projects());
    ASSERT_TRUE(QFile::link(outside, projects() + "/Escape"));
    EXPECT_TRUE(WorkspaceBoundaryGuard::pathMatchesAnyWritableRoot(projects() + "/Escape/a.txt"));
    EXPECT_TRUE(WorkspaceBoundaryGuard::isOutsideWorkspace(projects() + "/Escape/a.txt"));
}

TEST_F(WritableRootMatchTest, FollowsANewInstallLayout)
{
    const QString vol = testHome.path("vol/DUZIVE");
    installAt(vol);
    EXPECT_TRUE(WorkspaceBoundaryGuard::pathMatchesAnyWritableRoot(vol + "/Projects/App"));
    EXPECT_FALSE(WorkspaceBoundaryGuard::pathMatchesAnyWritableRoot(projects() + "/App"));
}

} // namespace
