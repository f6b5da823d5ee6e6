/*
 * Tests the files panel of the sidebar together with the tree model and view beneath it. Two model
 * tests work on nodes built in memory; the others open a small project on disk and act through
 * buttons, context menus and the tree. Changes come back as a new or updated tree while events
 * run, so the tests wait on a condition such as the tree revision before they look. Nodes and
 * indexes are generally fetched again after a rebuild.
 */
#include "views/workspace/FilesSidebarDetail.h"

#include "views/common/FileTreeModel.h"
#include "views/workspace/FileTreeView.h"
#include "SidebarFixture.h"
#include "theme/StudioTheme.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class FilesSidebarDetailTest : public SidebarFixture {
protected:
    std::unique_ptr<FilesSidebarDetail> panel;
    QString root;

    // Writes the small project that most tests open. It has an upper-case extension and two levels
    // of folders because later tests depend on them; adding a file here changes the exact row
    // lists they expect.
    void SetUp() override
    {
        root = makeProject("Site");
        writeFile(root + "/README.md");
        writeFile(root + "/report.PDF");
        writeFile(root + "/app.py");
        writeFile(root + "/src/main.swift");
        writeFile(root + "/src/inner/deep.txt");
    }
    FilesSidebarDetail& showPanel()
    {
        // Takes the workspace as it is now, so tests open their folder before or after this call
        // depending on what they want to see.
        panel = std::make_unique<FilesSidebarDetail>(workspace);
        panel->resize(300, 600);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }
    // Searches the direct children alone. A folder whose children are not built counts as empty,
    // so the lookup then reports a failure. The tree owns the returned node, so it is to be looked
    // up again once the tree has been rebuilt.
    FileTreeNode* child(FileTreeNode* folder, const QString& name)
    {
        for (const FileTreeNode::Ptr& node : folder->children().value_or(QList<FileTreeNode::Ptr>()))
            if (node->name() == name)
                return node.get();
        ADD_FAILURE() << "no " << name.toStdString();
        return nullptr;
    }
    // Waits for a rebuild that the caller has already set off; it starts none itself. The starting
    // revision is read here, so this must be called before any events run, or the rebuild could be
    // over already and the wait would fail.
    void reloadAndWait()
    {
        const qint64 before = workspace.treeRevision();
        ASSERT_TRUE(processEventsUntil([&] { return workspace.treeRevision() > before; }));
        QCoreApplication::processEvents();
    }
};

TEST(FileTreeModelRules, SymbolsFollowTheLowerCasedExtension)
{
    // Only the last extension counts, without regard to case: Setup.PY is treated as py, and
    // archive.tar.gz as gz. Names with an unlisted extension or none get "doc.text", even the
    // folder-like /p/docs, because icon() sees just a path.
    const struct {
        const char* path;
        const char* symbol;
    } cases[] = {
        {"/p/Main.swift", "swift"},
        {"/p/Setup.PY", "chevron.left.forwardslash.chevron.right"},
        {"/p/notes.md", "doc.richtext"},
        {"/p/config.yml", "curlybraces"},
        {"/p/a.YAML", "curlybraces"},
        {"/p/package.json", "curlybraces"},
        {"/p/Makefile", "doc.text"},
        {"/p/docs", "doc.text"},
        {"/p/archive.tar.gz", "doc.text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileTreeModel::icon(QUrl::fromLocalFile(c.path)), c.symbol) << c.path;

    // A folder looks like one whatever its name; a node's own symbol stands when it has a
    // picture, else the row's default does.
    const FileTreeNode::Ptr folder = FileTreeNode::make(QUrl::fromLocalFile("/p/docs"), "docs", true, false);
    // The same path that icon() maps to "doc.text" gives "folder" here, because the node knows
    // that it is a folder.
    EXPECT_EQ(FileTreeModel::rowSymbol(*folder), "folder");
    folder->iconName = QStringLiteral("folder.fill");
    EXPECT_EQ(FileTreeModel::rowSymbol(*folder), "folder.fill");
    // A symbol name without a picture is passed over, so the row still gets something that can be
    // drawn.
    folder->iconName = QStringLiteral("no.such.symbol");
    EXPECT_EQ(FileTreeModel::rowSymbol(*folder), "folder");
    const FileTreeNode::Ptr file = FileTreeNode::make(QUrl::fromLocalFile("/p/a.md"), "a.md", false, false);
    file->iconName = QStringLiteral("no.such.symbol");
    EXPECT_EQ(FileTreeModel::rowSymbol(*file), "doc.richtext");
    const FileTreeNode::Ptr target = FileTreeNode::make(QUrl::fromLocalFile("/p/App"), "target:App", true, true);
    // A synthetic target node has a default of its own, so it falls back to "shippingbox.fill" and
    // not to "folder".
    target->isSynthetic = true;
    target->iconName = QStringLiteral("no.such.symbol");
    EXPECT_EQ(FileTreeModel::rowSymbol(*target), "shippingbox.fill");
}

TEST(FileTreeModelRules, TwentyThousandFilesAreRowsOfOneModel)
{
    // The nodes exist in memory alone and nothing is read from disk, so the test measures the
    // model by itself.
    const FileTreeNode::Ptr root = FileTreeNode::make(QUrl::fromLocalFile("/big"), QString(), true, true);
    QList<FileTreeNode::Ptr> files;
    for (int i = 0; i < 20000; ++i)
        files.append(FileTreeNode::make(QUrl::fromLocalFile(QStringLiteral("/big/f%1.txt").arg(i)),
                                        QStringLiteral("f%1.txt").arg(i), false, false));
    // A folder below the build limit: a disclosure over nothing.
    files.append(FileTreeNode::make(QUrl::fromLocalFile("/big/deep"), "deep", true, false));
    // 20000 files plus the one folder make 20001 rows, which puts the folder at row 20000, the
    // last.
    root->setChildren(files);

    FileTreeModel model;
    model.setRoot(root);
    // The root is itself the single top row, and its children are the rows beneath it.
    const QModelIndex top = model.index(0, 0);
    EXPECT_EQ(model.rowCount(top), 20001);
    const QModelIndex last = model.index(20000, 0, top);
    EXPECT_EQ(model.data(last).toString(), "deep");
    // No children were ever set on this folder, so it reports that it has some, which keeps the
    // disclosure, while its row count is 0.
    EXPECT_TRUE(model.hasChildren(last));
    EXPECT_EQ(model.rowCount(last), 0);
    EXPECT_EQ(model.parent(model.index(19999, 0, top)), top);
}

TEST_F(FilesSidebarDetailTest, WithoutAFolderOnlyTheEmptyStateShowsAndOpenFolderPicks)
{
    FilesSidebarDetail& files = showPanel();
    EXPECT_TRUE(files.showsEmptyState());
    // With no folder open these three buttons must do nothing: no root and no tree may appear
    // afterwards.
    files.newFileButton()->click();
    files.newFolderButton()->click();
    files.refreshButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(workspace.rootURL());
    EXPECT_FALSE(workspace.treeRoot());

    dialogs->allowQuestions = false;
    // Answers the folder picker with a fixed path and leaves the other dialogs to the base class.
    struct PickingDialogs final : AnsweringDialogs {
        QString folder;
        std::optional<QString> openFolder(const QString&, const QString&, const QString&) override { return folder; }
    };
    auto picking = std::make_shared<PickingDialogs>();
    picking->folder = root;
    Dialogs::install(picking);
    files.openFolderButton()->click();
    // The tree is built while events run, so it is not there yet when the click returns.
    ASSERT_TRUE(processEventsUntil([&] { return bool(workspace.treeRoot()); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(files.showsEmptyState());
    Dialogs::install(dialogs);
}

TEST_F(FilesSidebarDetailTest, MenusDependOnTheKindAndSyntheticNodesHaveNone)
{
    openFolder(root);
    FilesSidebarDetail& files = showPanel();
    FileTreeNode* top = workspace.treeRoot().get();
    // Entries shared by files and folders. A file gets "Copy File" between the two groups, a
    // folder gets "Paste" at the very end.
    const QStringList common{"Open", "Show in Files", "Copy Path"};
    const QStringList edits{"-", "New File", "New Folder", "Rename…", "Duplicate", "Delete"};
    EXPECT_EQ(SidebarMenu::titles(files.tree()->menuFor(*child(top, "app.py"))), common + QStringList{"Copy File"} + edits);
    EXPECT_EQ(SidebarMenu::titles(files.tree()->menuFor(*child(top, "src"))), common + edits + QStringList{"Paste"});

    // Never added to the tree: the menu is asked for the node directly, so its flags are enough to
    // decide.
    const FileTreeNode::Ptr group = FileTreeNode::make(QUrl::fromLocalFile(root + "/Group"), "Group", true, false);
    group->isSynthetic = true;
    EXPECT_TRUE(files.tree()->menuFor(*group).isEmpty());
    files.tree()->open(*group);
    // Named by a project file, absent from the disk: no file actions, and shown so.
    const FileTreeNode::Ptr gone = FileTreeNode::make(QUrl::fromLocalFile(root + "/Gone.swift"), "Gone.swift", false, false);
    gone->isMissing = true;
    EXPECT_TRUE(files.tree()->menuFor(*gone).isEmpty());
    files.tree()->open(*gone);
    // Checks both open() calls above at once, since neither the synthetic node nor the missing one
    // may produce a tab.
    EXPECT_TRUE(workspace.tabs().isEmpty());
    // A model with the missing node as its root makes that node row 0, so its colour and tooltip
    // can be read without a project that names it.
    FileTreeModel missingRow;
    missingRow.setRoot(gone);
    EXPECT_EQ(missingRow.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), StudioTheme::systemRed());
    EXPECT_EQ(missingRow.index(0, 0).data(Qt::ToolTipRole).toString(), "Not on disk: " + root + "/Gone.swift");

    // "Copy Path" puts the plain path on the clipboard.
    ASSERT_TRUE(SidebarMenu::trigger(files.tree()->menuFor(*child(top, "app.py")), "Copy Path"));
    EXPECT_EQ(QApplication::clipboard()->text(), root + "/app.py");
}

TEST_F(FilesSidebarDetailTest, FilesOpenByExtension)
{
    openFolder(root);
    FilesSidebarDetail& files = showPanel();
    FileTreeNode* top = workspace.treeRoot().get();
    files.tree()->open(*child(top, "report.PDF"));
    // The PDF tab is there as soon as open() returns, while the text files below have to be waited
    // for.
    ASSERT_EQ(workspace.tabs().size(), 1);
    EXPECT_TRUE(workspace.tabs().first().isPDF);

    SidebarMenu::trigger(files.tree()->menuFor(*child(top, "app.py")), "Open");
    ASSERT_TRUE(processEventsUntil([&] { return workspace.tabs().size() == 2; }));
    EXPECT_FALSE(workspace.tabs().last().isPDF);
    EXPECT_EQ(workspace.tabs().last().title, "app.py");

    files.tree()->open(*child(top, "README.md"));
    ASSERT_TRUE(processEventsUntil([&] { return workspace.tabs().size() == 3; }));
    EXPECT_EQ(workspace.tabs().last().title, "README.md");
    // Opening files also brings the editor to the main area.
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);
}

// The two actions differ in where they put the item: "New Folder" on src/main.swift creates it in
// the root, "New File" creates it in src with the extension of the clicked file.
TEST_F(FilesSidebarDetailTest, NewItemsFromAFileGoBesideItAndIntoTheRoot)
{
    openFolder(root);
    FilesSidebarDetail& files = showPanel();
    FileTreeNode* src = child(workspace.treeRoot().get(), "src");
    SidebarMenu::trigger(files.tree()->menuFor(*child(src, "main.swift")), "New Folder");
    reloadAndWait();
    EXPECT_TRUE(QFileInfo(root + "/NewFolder").isDir());
    // The rebuild has replaced the tree, so src is looked up again before its menu is used.
    src = child(workspace.treeRoot().get(), "src");
    SidebarMenu::trigger(files.tree()->menuFor(*child(src, "main.swift")), "New File");
    // Part of the new file's name varies, so the files are counted by pattern.
    ASSERT_TRUE(processEventsUntil([&] {
        return QDir(root + "/src").entryList({"untitled-*.swift"}, QDir::Files).size() == 1;
    }));
}

TEST_F(FilesSidebarDetailTest, EveryRebuildReturnsToTheFreshExpansion)
{
    openFolder(root);
    FilesSidebarDetail& files = showPanel();
    FileTreeView* tree = files.tree();
    const QModelIndex top = tree->treeModel()->index(0, 0);
    EXPECT_TRUE(tree->isExpanded(top));
    // The row is found by its shown text, so the test does not depend on where src is sorted.
    QModelIndex src;
    for (int row = 0; row < tree->treeModel()->rowCount(top); ++row)
        if (tree->treeModel()->data(tree->treeModel()->index(row, 0, top)).toString() == "src")
            src = tree->treeModel()->index(row, 0, top);
    ASSERT_TRUE(src.isValid());
    tree->expand(src);
    // Expanding in the view is also recorded on the node. Both records are checked after the
    // rebuild, since either could reopen the folder.
    EXPECT_TRUE(tree->treeModel()->node(src)->isExpanded());

    // "Duplicate" copies and rebuilds: only the root is open again.
    ASSERT_TRUE(SidebarMenu::trigger(tree->menuFor(*child(workspace.treeRoot().get(), "app.py")), "Duplicate"));
    reloadAndWait();
    EXPECT_TRUE(QFileInfo::exists(root + "/app copy.py"));
    // Fetched anew, because the earlier index belongs to the tree before the rebuild.
    const QModelIndex newTop = tree->treeModel()->index(0, 0);
    EXPECT_TRUE(tree->isExpanded(newTop));
    FileTreeNode* newSrc = child(workspace.treeRoot().get(), "src");
    EXPECT_FALSE(newSrc->isExpanded());
    for (int row = 0; row < tree->treeModel()->rowCount(newTop); ++row)
        EXPECT_FALSE(tree->isExpanded(tree->treeModel()->index(row, 0, newTop)));

    // "Delete" removes at once, off the main thread, and rebuilds.
    ASSERT_TRUE(SidebarMenu::trigger(tree->menuFor(*child(workspace.treeRoot().get(), "app copy.py")), "Delete"));
    reloadAndWait();
    EXPECT_FALSE(QFileInfo::exists(root + "/app copy.py"));
    // Delete goes ahead without asking the user first.
    EXPECT_TRUE(dialogs->questions.isEmpty());
}

// An agent's write is a row more in the tree on screen; the rows the user opened stay open.
TEST_F(FilesSidebarDetailTest, AnAgentsWritesAreRowsOfTheShownTreeAndOpenFoldersStayOpen)
{
    openFolder(root);
    FilesSidebarDetail& files = showPanel();
    FileTreeView* tree = files.tree();
    FileTreeModel* model = tree->treeModel();
    const QModelIndex top = model->index(0, 0);
    // Looks the row up on each call, as rows move when the tree changes. An invalid index means
    // that there is no such row.
    const auto rowNamed = [&](const QModelIndex& parent, const QString& name) {
        for (int row = 0; row < model->rowCount(parent); ++row)
            if (model->data(model->index(row, 0, parent)).toString() == name)
                return model->index(row, 0, parent);
        return QModelIndex();
    };
    const auto names = [&](const QModelIndex& parent) {
        QStringList shown;
        for (int row = 0; row < model->rowCount(parent); ++row)
            shown << model->data(model->index(row, 0, parent)).toString();
        return shown;
    };
    // This index is used again after the writes below. One entry ahead of src goes and one comes:
    // app.py, README.md, report.PDF, src turns into notes.md, README.md, report.PDF, src, so src
    // is row 3 both times. Other files here would shift it.
    const QModelIndex src = rowNamed(top, "src");
    tree->expand(src);
    tree->expand(rowNamed(src, "inner"));

    writeFile(root + "/notes.md");
    writeFile(root + "/src/added.swift");
    // The folder more does not exist yet, so this one path brings in both a new folder and the
    // file inside it.
    writeFile(root + "/src/inner/more/leaf.txt");
    QFile::remove(root + "/app.py");
    // The disk is changed first and each path is reported afterwards. A removed file is reported
    // in the same way as a written one.
    for (const char* path : {"/notes.md", "/src/added.swift", "/src/inner/more/leaf.txt", "/app.py"})
        workspace.followTreeChange(root + path);
    ASSERT_TRUE(processEventsUntil([&] { return names(top).contains("notes.md") && !names(top).contains("app.py"); }))
        << names(top).join(", ").toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return names(rowNamed(src, "inner")).contains("more"); }));
    // Names are sorted without regard to case, and folders stand among the files: README.md comes
    // between notes.md and report.PDF, and src is last.
    EXPECT_EQ(names(top), QStringList({"notes.md", "README.md", "report.PDF", "src"}));
    EXPECT_EQ(names(src), QStringList({"added.swift", "inner", "main.swift"}));
    EXPECT_TRUE(tree->isExpanded(rowNamed(top, "src")));
    EXPECT_TRUE(tree->isExpanded(rowNamed(rowNamed(top, "src"), "inner")));
    // Every row answers for its own node, and a new folder opens onto its entries.
    const QModelIndex more = rowNamed(rowNamed(rowNamed(top, "src"), "inner"), "more");
    // After the insertions the parent of a row must still be the right one, two levels down as
    // well.
    EXPECT_EQ(model->parent(more), rowNamed(rowNamed(top, "src"), "inner"));
    EXPECT_EQ(names(more), QStringList{"leaf.txt"});
    EXPECT_EQ(model->node(rowNamed(top, "src"))->url().toLocalFile(), root + "/src");
}

TEST_F(FilesSidebarDetailTest, AnOpenFolderGoneFromDiskSaysSo)
{
    openFolder(root);
    FilesSidebarDetail& files = showPanel();
    ASSERT_FALSE(files.showsEmptyState());
    // The folder vanishes without the workspace being told, so the refresh below is what finds
    // out.
    ASSERT_TRUE(QDir(root).removeRecursively());
    files.refreshButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return files.showsEmptyState(); }));
    EXPECT_EQ(files.emptyStateText(), QStringLiteral("“Site” is no longer on disk."));
}

TEST_F(FilesSidebarDetailTest, AnXcodeProjectShownPlainSaysWhyAboveTheTree)
{
    writeFile(root + "/Site.xcodeproj/project.pbxproj");
    openFolder(root);
    FilesSidebarDetail& files = showPanel();
    // The notice appears once the project has been tried, which happens while events run.
    ASSERT_TRUE(processEventsUntil([&] { return !files.treeNotice()->isHidden(); }));
    // Just the beginning is compared, because the text goes on with the reason for the failure.
    EXPECT_TRUE(files.treeNotice()->text().startsWith("The Xcode project cannot be shown as a project (Site.xcodeproj: "))
        << files.treeNotice()->text().toStdString();
    EXPECT_FALSE(files.showsEmptyState());

    // Opening a folder without an Xcode project takes the notice away, so it does not stick to the
    // panel.
    workspace.openFolder(QUrl::fromLocalFile(makeProject("Plain")), false, false);
    EXPECT_TRUE(processEventsUntil([&] { return files.treeNotice()->isHidden(); }));
}

TEST_F(FilesSidebarDetailTest, OnlyASuccessfulRenameRebuildsTheTree)
{
    writeFile(root + "/taken.txt");
    openFolder(root);
    FilesSidebarDetail& files = showPanel();
    FileTreeNode* top = workspace.treeRoot().get();
    // The yardstick for the loop: a revision that stays the same means that no rebuild took place.
    const qint64 revision = workspace.treeRevision();

    // A cancel, a blank name, the name the file already has and a name taken by another file. None
    // of them may touch app.py.
    const std::optional<QString> unchanged[] = {std::nullopt, QString("   "), QString("app.py"), QString("taken.txt")};
    for (const std::optional<QString>& name : unchanged) {
        dialogs->renameTo = name;
        // The nodes under top stay usable from one round to the next just because none of these
        // cases rebuilds the tree.
        ASSERT_TRUE(SidebarMenu::trigger(files.tree()->menuFor(*child(top, "app.py")), "Rename…"));
        QCoreApplication::processEvents();
        EXPECT_EQ(workspace.treeRevision(), revision) << name.value_or("(cancel)").toStdString();
        EXPECT_TRUE(QFileInfo::exists(root + "/app.py"));
    }

    dialogs->renameTo = QStringLiteral("server.py");
    ASSERT_TRUE(SidebarMenu::trigger(files.tree()->menuFor(*child(top, "app.py")), "Rename…"));
    reloadAndWait();
    EXPECT_TRUE(QFileInfo::exists(root + "/server.py"));
}

} // namespace
