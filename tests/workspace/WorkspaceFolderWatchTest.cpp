#include "services/workspace/WorkspaceStore.h"

#include "workspace/WorkspaceShell.h"
#include "support/EventLoopWait.h"
#include "support/FileTreeDump.h"
#include "support/QuietProjectDocs.h"
#include "support/TestHome.h"

#include "platform/PathText.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/WorkspaceFolderWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <algorithm>

namespace {

// What other programs do to the open folder (a command the agent ran, a build, the user
// in a terminal) reaches the Files tree by itself.
class WorkspaceFolderWatchTest : public TestHomeFixture {
protected:
    QuietProjectDocs quietDocs;
    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};

    QString repo() const { return testHome.home() + QStringLiteral("/DUZIVE/Projects/Repo"); }

    void shell(const QString& script) { runShellIn(QFileInfo::exists(repo()) ? repo() : testHome.home(), script); }
    void openRepo()
    {
        ASSERT_TRUE(QDir().mkpath(repo()));
        workspace.openFolder(QUrl::fromLocalFile(repo()), false, false);
        ASSERT_TRUE(processEventsUntil([&] { return workspace.treeRoot() != nullptr; }));
    }
    QString tree() const { return dumpTree(workspace.treeRoot()); }
    bool treeBecomes(const QString& expected)
    {
        const bool became = processEventsUntil([&] { return tree() == expected; });
        EXPECT_EQ(tree().toStdString(), expected.toStdString());
        return became;
    }
    FileTreeNode::Ptr child(const FileTreeNode::Ptr& folder, const QString& name) const
    {
        for (const FileTreeNode::Ptr& node : *folder->children()) {
            if (node->name() == name)
                return node;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(WorkspaceFolderWatchTest, FilesACommandMakesDeletesAndRenamesShowWithoutARefresh)
{
    ASSERT_TRUE(QDir().mkpath(repo() + QStringLiteral("/docs")));
    openRepo();
    const FileTreeNode::Ptr docs = child(workspace.treeRoot(), QStringLiteral("docs"));
    ASSERT_TRUE(docs);
    const qint64 revision = workspace.treeRevision();

    shell(QStringLiteral("echo hi > notes.md && mkdir -p docs/guide src && touch docs/a.md docs/guide/b.md src/main.c"
                         " && touch gone.txt && rm gone.txt && mkdir -p node_modules/x .cache"));
    treeBecomes(QStringLiteral("+Repo Repo/\n"
                               "  docs docs/\n"
                               "    docs/a.md a.md\n"
                               "    docs/guide guide/\n"
                               "      docs/guide/b.md b.md\n"
                               "  notes.md notes.md\n"
                               "  src src/\n"
                               "    src/main.c main.c\n"));
    // Followed in place: the folders shown before are the same nodes, the tree was not
    // rebuilt (which would fold what the user opened).
    EXPECT_EQ(child(workspace.treeRoot(), QStringLiteral("docs")), docs);
    EXPECT_EQ(workspace.treeRevision(), revision);

    shell(QStringLiteral("rm notes.md && mv docs/guide docs/manual && rm -r src && echo x > docs/manual/c.md"));
    treeBecomes(QStringLiteral("+Repo Repo/\n"
                               "  docs docs/\n"
                               "    docs/a.md a.md\n"
                               "    docs/manual manual/\n"
                               "      docs/manual/b.md b.md\n"
                               "      docs/manual/c.md c.md\n"));
    // The folders now listed are the ones watched, and the open folder's parent, which
    // tells when the open folder itself goes.
    QStringList watched = workspace.watchedFolders();
    watched.sort();
    EXPECT_EQ(watched, (QStringList{testHome.home() + QStringLiteral("/DUZIVE/Projects"), repo(),
                                    repo() + QStringLiteral("/docs"), repo() + QStringLiteral("/docs/manual")}));
}

// The reports of a burst are gathered until the folder is quiet (or a second has passed),
// so a burst that outlasts that window is, by design, a few updates: on a loaded machine
// the shell's ten thousand writes can take seconds. What is checked is that ten thousand
// reports make one update, not one per file, and that the folder's second listing once
// quiet (the system may drop reports of so large a burst) changes nothing more; so the
// burst is written while the window is busy, and reaches the watch together however
// slowly it is written. Nothing here waits for time to pass.
TEST_F(WorkspaceFolderWatchTest, ABurstOfTenThousandFilesIsOneUpdateOfItsFolder)
{
    ASSERT_TRUE(QDir().mkpath(repo() + QStringLiteral("/out")));
    ASSERT_TRUE(writeTestFile(repo() + QStringLiteral("/out/a.txt"), "a"));
    openRepo();
    WorkspaceFolderWatcher* watch = nullptr;
    for (WorkspaceFolderWatcher* candidate : workspace.findChildren<WorkspaceFolderWatcher*>()) {
        if (candidate->watched().contains(repo()))
            watch = candidate;
    }
    ASSERT_TRUE(watch);
    QSignalSpy reports(watch, &WorkspaceFolderWatcher::foldersChanged);
    const auto reportsOfOut = [&] {
        return std::count_if(reports.cbegin(), reports.cend(), [&](const QList<QVariant>& report) {
            return report.first().toStringList().contains(repo() + QStringLiteral("/out"));
        });
    };
    // Every listing asked for so far is in the tree: an agent's write queued behind them
    // shows once they are done.
    int marks = 0;
    const auto settle = [&] {
        const QString mark = repo() + QStringLiteral("/mark%1.txt").arg(++marks);
        ASSERT_TRUE(writeTestFile(mark, "m"));
        workspace.followTreeChange(mark);
        ASSERT_TRUE(processEventsUntil([&] { return child(workspace.treeRoot(), PathText::lastComponent(mark)) != nullptr; }));
    };
    settle();
    const FileTreeNode::Ptr out = child(workspace.treeRoot(), QStringLiteral("out"));
    ASSERT_TRUE(out);
    QSignalSpy inserted(out.get(), &FileTreeNode::childrenInserted);
    QSignalSpy removed(out.get(), &FileTreeNode::childrenRemoved);

    const struct {
        const char* what;
        QString script;
        qsizetype left;
        const QSignalSpy& updates;
    } bursts[] = {
        {"made", QStringLiteral("cd out && i=0; while [ $i -lt 10000 ]; do : > f$i.log; i=$((i+1)); done"), 10001, inserted},
        {"removed", QStringLiteral("cd out && rm -f f*.log"), 1, removed},
    };
    for (const auto& burst : bursts) {
        SCOPED_TRACE(burst.what);
        reports.clear();
        runShellWhileBusy(repo(), burst.script);
        ASSERT_TRUE(processEventsUntil([&] { return out->children()->size() == burst.left; }));
        EXPECT_EQ(burst.updates.size(), 1);
        // The burst's report, then the one that asks for the second listing once quiet.
        ASSERT_TRUE(processEventsUntil([&] { return reportsOfOut() >= 2; }));
        settle();
        EXPECT_EQ(burst.updates.size(), 1);
        EXPECT_EQ(out->children()->size(), burst.left);
        EXPECT_EQ(out->children()->first()->name(), QStringLiteral("a.txt"));
    }
}

TEST_F(WorkspaceFolderWatchTest, ANewFolderFilledAsItIsListedShowsWhole)
{
    openRepo();
    // A scaffold: folders made and filled at once, deeper than one listing reaches.
    shell(QStringLiteral("mkdir -p app/src/views && for f in a b c; do touch app/src/views/$f.swift; done"
                         " && touch app/README.md app/src/main.swift"));
    treeBecomes(QStringLiteral("+Repo Repo/\n"
                               "  app app/\n"
                               "    app/README.md README.md\n"
                               "    app/src src/\n"
                               "      app/src/main.swift main.swift\n"
                               "      app/src/views views/\n"
                               "        app/src/views/a.swift a.swift\n"
                               "        app/src/views/b.swift b.swift\n"
                               "        app/src/views/c.swift c.swift\n"));
    // Written into the new folders after they were listed: still followed.
    shell(QStringLiteral("touch app/src/views/d.swift"));
    EXPECT_TRUE(processEventsUntil([&] { return tree().contains(QStringLiteral("app/src/views/d.swift")); }));
}

// A folder is listed before it can be watched: a file written into it in between was
// heard by nobody. Each round makes the folder afresh (the system forgets a deleted
// folder's watch) and writes into it at once, from a real shell while the tree follows.
TEST_F(WorkspaceFolderWatchTest, AFileWrittenIntoAFolderJustMadeIsNeverMissed)
{
    openRepo();
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        shell(QStringLiteral("rm -rf a && mkdir -p a/b && echo %1 > a/b/c%1").arg(round));
        const QString expected = QStringLiteral("+Repo Repo/\n"
                                                "  a a/\n"
                                                "    a/b b/\n"
                                                "      a/b/c%1 c%1\n")
                                     .arg(round);
        if (!treeBecomes(expected))
            break;
    }
}

TEST_F(WorkspaceFolderWatchTest, TheOpenFolderDeletedOrMovedWhileOpenSaysSoAndComesBack)
{
    const QString away = testHome.home() + QStringLiteral("/Repo.away");
    const struct {
        const char* what;
        QString gone;
        QString back;
    } cases[] = {
        {"deleted", QStringLiteral("rm -rf '%1'").arg(repo()),
         QStringLiteral("mkdir -p '%1' && touch '%1/back.txt'").arg(repo())},
        // Renamed, nothing in it changes: only its parent's listing tells.
        {"moved away", QStringLiteral("mv '%1' '%2'").arg(repo(), away),
         QStringLiteral("touch '%2/back.txt' && mv '%2' '%1'").arg(repo(), away)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeTestFile(repo() + QStringLiteral("/keep.txt"), "k"));
        openRepo();
        shell(c.gone);
        // The tree's root is no folder any more: the Files panel says the folder is gone.
        ASSERT_TRUE(processEventsUntil([&] { return workspace.treeRoot() && !workspace.treeRoot()->isDirectory(); }));
        EXPECT_FALSE(workspace.treeRoot()->children());
        EXPECT_EQ(workspace.rootURL(), QUrl::fromLocalFile(repo()));

        // Back on disk (a clone, a restore): shown again without a refresh.
        shell(c.back);
        EXPECT_TRUE(processEventsUntil([&] { return tree().contains(QStringLiteral("back.txt")); })) << tree().toStdString();
        ASSERT_TRUE(QDir(repo()).removeRecursively());
    }
}

TEST_F(WorkspaceFolderWatchTest, TheWatchIsBoundedToTheFoldersNearestTheRoot)
{
    const int folders = WorkspaceFolderWatcher::kMostWatchedFolders + 50;
    ASSERT_TRUE(QDir().mkpath(repo() + QStringLiteral("/deep/deeper")));
    for (int i = 0; i < folders; ++i)
        ASSERT_TRUE(QDir().mkpath(repo() + QStringLiteral("/d%1").arg(i, 4, 10, QLatin1Char('0'))));
    openRepo();
    const QStringList watched = workspace.watchedFolders();
    EXPECT_EQ(watched.size(), WorkspaceFolderWatcher::kMostWatchedFolders);
    EXPECT_TRUE(watched.contains(repo()));
    EXPECT_TRUE(watched.contains(testHome.home() + QStringLiteral("/DUZIVE/Projects")));
    // Breadth first: a folder two levels down waits behind the root's own folders.
    EXPECT_FALSE(watched.contains(repo() + QStringLiteral("/deep/deeper")));
}

// The system drops the reports that come while its queue is full; a folder that changed a
// lot is reported once more when quiet, so what the end of a burst wrote is listed too.
TEST_F(WorkspaceFolderWatchTest, AFolderToConfirmIsReportedOnceMoreWhenQuiet)
{
    ASSERT_TRUE(QDir().mkpath(repo()));
    WorkspaceFolderWatcher watcher;
    watcher.watch({repo()});
    QSignalSpy reported(&watcher, &WorkspaceFolderWatcher::foldersChanged);
    watcher.confirmLater({repo(), testHome.home()}); // the second one is not watched
    EXPECT_TRUE(processEventsUntil([&] { return !reported.isEmpty(); }));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().first().toStringList(), QStringList{repo()});
}
