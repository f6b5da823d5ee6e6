/*
 * Checks the sidebar's project list against real folders on disk and the shared ProjectRegistry:
 * its texts, marks and menus, and what duplicating and deleting do to folders, records and the
 * open workspace. A test usually records projects, builds the panel, then acts through a menu or a
 * direct call. Opening and deleting finish later, so their results are awaited by running the
 * event loop. The answer to a confirmation is set on the dialogs before the action that asks for
 * it.
 */
#include "views/workspace/ProjectsSidebarDetail.h"

#include "services/projects/ProjectDiscovery.h"
#include "SidebarFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The panel is not built with the fixture but by showPanel(), so a test can first prepare the
// registry, the open folder and the discovery flag.
class ProjectsSidebarDetailTest : public SidebarFixture {
protected:
    std::unique_ptr<ProjectsSidebarDetail> panel;

    // The returned reference lasts until the next call or the end of the fixture, as the panel
    // member owns the object.
    ProjectsSidebarDetail& showPanel()
    {
        panel = std::make_unique<ProjectsSidebarDetail>(workspace);
        panel->resize(300, 600);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }
    // Three recorded projects, the newest first.
    QStringList recordThree()
    {
        // Paths come back in the order of recording: 0 is Alpha, 1 is Beta, 2 is Gamma.
        QStringList paths;
        for (const char* name : {"Alpha", "Beta", "Gamma"}) {
            paths << makeProject(name);
            // The type given here differs from the one a duplicate is recorded with, which lets
            // the duplicate test tell the two apart.
            ProjectRegistry::shared().record(name, paths.last(), "python_server", true);
        }
        return paths;
    }
    // Needs showPanel() to have run, since it reads the panel's list. A path that is not listed
    // records a failure and yields an empty project, so the test goes on. The result is a copy and
    // stays usable after its row is deleted.
    ScaffoldedProject project(const QString& path) const
    {
        for (const ScaffoldedProject& p : panel->projects())
            if (p.path == path)
                return p;
        ADD_FAILURE() << "not listed: " << path.toStdString();
        return {};
    }
};

TEST(ProjectsSidebarRules, KindSymbolsAndHomePaths)
{
    // Kinds match exactly and by case: "Apple_App", the unknown "ios_app" and an empty kind all
    // fall back to the plain folder.
    const struct {
        const char* kind;
        const char* symbol;
    } cases[] = {
        {"apple_app", "swift"},      {"voice_recorder_pro", "swift"}, {"duzive_source", "brain.head.profile"},
        {"arduino", "cpu"},          {"python_server", "server.rack"}, {"html_site", "globe"},
        {"cpp_app", "chevron.left.forwardslash.chevron.right"},       {"ios_app", "folder.fill"},
        {"Apple_App", "folder.fill"}, {"", "folder.fill"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectsSidebarDetail::icon(c.kind), c.symbol) << c.kind;

    // The home prefix shrinks to "~"; a path outside the home folder stays whole.
    EXPECT_EQ(ProjectsSidebarDetail::displayPath("/home/ann/DUZIVE/Projects/Calc", "/home/ann"), "~/DUZIVE/Projects/Calc");
    EXPECT_EQ(ProjectsSidebarDetail::displayPath("/srv/Calc", "/home/ann"), "/srv/Calc");
    EXPECT_EQ(ProjectsSidebarDetail::deleteAllMessage(3),
              "Permanently delete 3 project folder(s) from disk? This cannot be undone.");
}

TEST_F(ProjectsSidebarDetailTest, EmptyStateFollowsDiscovery)
{
    ProjectDiscovery::discoveryPaused.set(true);
    ProjectsSidebarDetail& projects = showPanel();
    EXPECT_EQ(projects.emptyLines(),
              (QStringList{"Projects hidden",
                           "Turn on project list in Settings → Beta, or ask the agent to create an app."}));
    // The same panel is asked again without being rebuilt, so its lines must follow the flag's
    // present value. This also leaves the shared flag off for later tests.
    ProjectDiscovery::discoveryPaused.set(false);
    EXPECT_EQ(projects.emptyLines(),
              (QStringList{"No projects yet",
                           "Ask the agent: create apple app MyApp — it appears here. Click a row to open."}));
}

TEST_F(ProjectsSidebarDetailTest, MarksMenuAndOpening)
{
    const QStringList paths = recordThree();
    ProjectsSidebarDetail& projects = showPanel();
    ASSERT_EQ(projects.projects().size(), 3);
    EXPECT_EQ(SidebarMenu::titles(projects.rowMenu(project(paths[0]))),
              (QStringList{"Open", "Show in Files", "Rename…", "Duplicate", "-", "Remove from list",
                           "Delete from disk…"}));

    SidebarMenu::trigger(projects.rowMenu(project(paths[1])), "Open");
    // Opening is not finished when the menu action returns; the marks are compared only once the
    // workspace has the folder.
    ASSERT_TRUE(processEventsUntil([&] { return workspace.isOpenFolder(paths[1]); }));
    EXPECT_EQ(projects.markFor(project(paths[1])), ProjectsSidebarDetail::Mark::open);
    EXPECT_EQ(projects.markFor(project(paths[0])), ProjectsSidebarDetail::Mark::none);

    // Select All marks every row; the open row then shows the bulk mark.
    ASSERT_TRUE(SidebarMenu::trigger(projects.headerMenu(), "Select All"));
    for (const QString& path : paths)
        EXPECT_EQ(projects.markFor(project(path)), ProjectsSidebarDetail::Mark::bulkSelected);
    // The two symbols differ only in the fill: an outline for a bulk selection, a filled circle
    // for the open project.
    EXPECT_EQ(ProjectsSidebarDetail::markSymbol(ProjectsSidebarDetail::Mark::bulkSelected), "checkmark.circle");
    EXPECT_EQ(ProjectsSidebarDetail::markSymbol(ProjectsSidebarDetail::Mark::open), "checkmark.circle.fill");
}

TEST_F(ProjectsSidebarDetailTest, CancelKeepsEverythingAndTheMessageCountsTheWholeList)
{
    const QStringList paths = recordThree();
    ProjectsSidebarDetail& projects = showPanel();
    ASSERT_TRUE(SidebarMenu::trigger(projects.headerMenu(), "Select All"));
    dialogs->allowQuestions = false;
    ASSERT_TRUE(SidebarMenu::trigger(projects.headerMenu(), "Delete All from Disk…"));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->questions,
              QStringList{"Delete all projects?: Permanently delete 3 project folder(s) from disk? This cannot be undone."});
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo(path).isDir());
    // Declining leaves the selection as it was, not just the folders.
    EXPECT_EQ(projects.bulkSelectedPaths().size(), 3);
}

TEST_F(ProjectsSidebarDetailTest, DeleteAllTakingTheOpenFolderAppliesTheLaunchPolicy)
{
    ProjectDiscovery::discoveryPaused.set(true);
    const QStringList paths = recordThree();
    // The open folder is one of the three to be deleted, which is what makes the workspace lose
    // its root below.
    openFolder(paths[2]);
    ProjectsSidebarDetail& projects = showPanel();
    dialogs->allowQuestions = true;
    // Called without Select All: the whole list is deleted, whatever is selected.
    projects.confirmDeleteAll();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace.rootURL(); }));
    for (const QString& path : paths)
        EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(projects.projects().isEmpty());
    EXPECT_TRUE(projects.bulkSelectedPaths().isEmpty());
    EXPECT_TRUE(dialogs->alerts.isEmpty());
}

TEST_F(ProjectsSidebarDetailTest, SingleDeletionResetsOnlyForTheOpenProjectAndReportsRefusals)
{
    ProjectDiscovery::discoveryPaused.set(true);
    const QStringList paths = recordThree();
    openFolder(paths[0]);
    ProjectsSidebarDetail& projects = showPanel();

    dialogs->allowQuestions = false;
    (void)projects.deleteProject(project(paths[1]));
    // A declined question comes back as an alert some turns later, so the folder is checked after
    // the alert has arrived.
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs->alerts.isEmpty(); }));
    EXPECT_EQ(dialogs->alerts, QStringList{"Could not delete project: ❌ Safety gate: delete cancelled"});
    EXPECT_TRUE(QFileInfo(paths[1]).isDir());

    dialogs->allowQuestions = true;
    (void)projects.deleteProject(project(paths[1]));
    ASSERT_TRUE(processEventsUntil([&] { return !QFileInfo::exists(paths[1]); }));
    // One more turn gives a mistaken reset the chance to happen before the open folder is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(workspace.isOpenFolder(paths[0]));

    (void)projects.deleteProject(project(paths[0]));
    // For the open project the workspace reset is awaited, and the folder must be gone by then.
    ASSERT_TRUE(processEventsUntil([&] { return !workspace.rootURL(); }));
    EXPECT_FALSE(QFileInfo::exists(paths[0]));
}

TEST_F(ProjectsSidebarDetailTest, DuplicateRecordsTheCopyAsAnAppProject)
{
    const QStringList paths = recordThree();
    ProjectsSidebarDetail& projects = showPanel();
    ASSERT_TRUE(SidebarMenu::trigger(projects.rowMenu(project(paths[0])), "Duplicate"));
    const QString copy = paths[0] + " copy";
    // Checked with no wait: the copy exists when the menu action returns.
    ASSERT_TRUE(QFileInfo(copy).isDir());
    // Without this flag a missing record would pass unnoticed, because the checks inside the loop
    // would not run.
    bool recorded = false;
    for (const ScaffoldedProject& p : ProjectRegistry::shared().projects()) {
        if (p.path == copy) {
            recorded = true;
            // The original was recorded as python_server, so the copy does not take over its type.
            EXPECT_EQ(p.type, "apple_app");
            EXPECT_EQ(p.name, "Alpha copy");
        }
    }
    EXPECT_TRUE(recorded);
}

} // namespace
