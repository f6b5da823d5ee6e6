#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ProjectRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ProjectScaffolderScaffoldTest : public TestHomeFixture {
protected:
    ProjectScaffolderScaffoldTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
    }
    ~ProjectScaffolderScaffoldTest() override
    {
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    static QString projects() { return DuziveInstallLayout::projectsRoot(); }
    static QStringList filesIn(const QString& folder)
    {
        QStringList files;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files.append(name);
        for (const QString& name : QDir(folder + QStringLiteral("/Sources")).entryList(QDir::Files))
            files.append(QStringLiteral("Sources/") + name);
        return files;
    }

    TestClock::Scope clockScope;
};

TEST_F(ProjectScaffolderScaffoldTest, WritesTheMinimalProjectAndRecordsIt)
{
    const QString folder = PathText::join(projects(), QStringLiteral("TideTracker"));
    // An empty folder already there is used as it is.
    QDir().mkpath(folder);

    const QString report = ProjectScaffolder::scaffold(QStringLiteral("python_server"), QStringLiteral("TideTracker"),
                                                       projects(), QStringLiteral("a tide app"));

    EXPECT_EQ(report, QStringLiteral("✅ Scaffolded python_server project TideTracker → ") + folder);
    EXPECT_EQ(filesIn(folder), (QStringList{"build.sh", "project.yml", "Sources/_Bootstrap.swift"}));
    EXPECT_TRUE(AppleProjectFolder::hasXcodeProjectArtifacts(folder));
    const QList<ScaffoldedProject> recorded = ProjectRegistry::shared().projects();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first().name, QStringLiteral("TideTracker"));
    EXPECT_EQ(recorded.first().path, folder);
    EXPECT_EQ(recorded.first().type, QStringLiteral("python_server"));
}

TEST_F(ProjectScaffolderScaffoldTest, BlankRootAndKindFallBackToTheProjectsFolder)
{
    const QString report = ProjectScaffolder::scaffold(QString(), QStringLiteral("Ledger"), QStringLiteral("  "), {});
    const QString folder = PathText::join(projects(), QStringLiteral("Ledger"));
    EXPECT_EQ(report, QStringLiteral("✅ Scaffolded project project Ledger → ") + folder);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/project.yml")));
}

TEST_F(ProjectScaffolderScaffoldTest, RefusalsWriteAndRecordNothing)
{
    const QString existing = PathText::join(projects(), QStringLiteral("Ledger"));
    ASSERT_TRUE(writeTestFile(existing + QStringLiteral("/main.py"), "print(1)"));
    ASSERT_TRUE(writeTestFile(PathText::join(projects(), QStringLiteral("Blocker")), "a file"));
    const QString desktop = testHome.path(QStringLiteral("home/Desktop"));

    struct Case {
        QString name;
        QString root;
        QString errorPart;
    };
    const QList<Case> cases{
        {QStringLiteral("Ledger"), projects(), QStringLiteral("already exists and is not empty")},
        {QStringLiteral("Blocker"), projects(), QStringLiteral("a file is in the way")},
        {QStringLiteral("Beach"), desktop, QStringLiteral("Outside DUZIVE workspace")},
        {QString(), projects(), QStringLiteral("invalid project name")},
        {QStringLiteral(".."), projects(), QStringLiteral("invalid project name")},
        {QStringLiteral("a/b"), projects(), QStringLiteral("invalid project name")},
    };
    for (const Case& c : cases) {
        const QString report = ProjectScaffolder::scaffold(QStringLiteral("apple_app"), c.name, c.root, {});
        EXPECT_TRUE(report.startsWith(QStringLiteral("Error: "))) << report.toStdString();
        EXPECT_TRUE(report.contains(c.errorPart)) << report.toStdString();
    }
    EXPECT_EQ(filesIn(existing), QStringList{"main.py"});
    EXPECT_FALSE(QFileInfo::exists(desktop + QStringLiteral("/Beach")));
    EXPECT_FALSE(QFileInfo::exists(PathText::join(projects(), QStringLiteral("a"))));
    EXPECT_TRUE(ProjectRegistry::shared().projects().isEmpty());
}

} // namespace
