/*
 * Runs copy, move and rename on real files in a test project folder, then checks the returned
 * text, what is left on disk and, in several tests, the audit log. The base fixture supplies the
 * folder and answers questions with yes unless a test scripts another answer. Result texts are
 * compared whole, so a changed word or path in a message fails here.
 */
#include "files/ProjectFolderFixture.h"

#include "services/files/FileOperations.h"
#include "services/foundation/TaskAuditLog.h"

#include <QDir>

using namespace FileOperations;

class FileOperationsTest : public ProjectFolderFixture {
protected:
    // The limit of 50 is far above what one test produces, so the size checks count real entries
    // and not a cut-off list.
    QList<TaskAuditLog::Entry> audit() const { return TaskAuditLog::recent(50); }
};

TEST_F(FileOperationsTest, CopyReplacesAnExistingFolderWhole)
{
    put(at("src/a.txt"), "new a");
    put(at("src/sub/b.txt"), "new b");
    // This file exists only in the destination: merging the folders would keep it, replacing the
    // whole folder removes it. The a.txt on both sides shows that the source's content wins.
    put(at("dst/old-only.txt"), "old");
    put(at("dst/a.txt"), "old a");

    EXPECT_EQ(copy(at("src"), at("dst")).text, QStringLiteral("✅ Copied → ") + at("dst"));
    EXPECT_EQ(readFile(at("dst/a.txt")), "new a");
    EXPECT_EQ(readFile(at("dst/sub/b.txt")), "new b");
    EXPECT_FALSE(QFileInfo::exists(at("dst/old-only.txt")));
    EXPECT_EQ(readFile(at("src/a.txt")), "new a");
    // No staging or set-aside items are left beside the destination.
    EXPECT_EQ(QDir(project).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"dst", "src"}));

    // One call gives one entry, however many files the folder holds.
    const auto entries = audit();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].action, "copy");
    EXPECT_EQ(entries[0].detail, at("src") + QStringLiteral(" → ") + at("dst"));
    EXPECT_TRUE(entries[0].success);
    EXPECT_FALSE(entries[0].projectPath);
}

TEST_F(FileOperationsTest, CopyFileIntoNewFolderWithTildePath)
{
    put(at("a.txt"), "A");
    // The tilde path names the same a.txt that was just written, since the fixture's project is
    // DUZIVE/Projects/Demo in the home. Neither new nor new/deeper exists yet, so the copy has to
    // create both.
    const QString result = copy(QStringLiteral("~/DUZIVE/Projects/Demo/a.txt"), at("new/deeper/a.txt")).text;
    EXPECT_EQ(result, QStringLiteral("✅ Copied → ") + at("new/deeper/a.txt"));
    EXPECT_EQ(readFile(at("new/deeper/a.txt")), "A");
}

TEST_F(FileOperationsTest, RefusalsChangeNothing)
{
    put(at("dir/inner/f.txt"), "F");
    // The calls run while this array is filled, top to bottom, before the loop compares anything.
    // All rows therefore share one folder tree, and a call that changed it would also disturb the
    // rows after it. The dir/./inner row shows that paths are compared by the item they name, not
    // by spelling.
    const struct {
        ToolResult result;
        QString expected;
    } cases[] = {
        {copy(at("missing"), at("x")), QStringLiteral("❌ Source not found: ") + at("missing")},
        {copy(at("dir"), at("dir")), QStringLiteral("❌ Copy failed: source and destination are the same item")},
        {copy(at("dir"), at("dir/inner/copy")), QStringLiteral("❌ Copy failed: a folder cannot be placed inside itself")},
        {copy(at("dir/inner"), at("dir")), QStringLiteral("❌ Copy failed: the destination holds the source")},
        {move(at("dir"), at("dir/inner/x")), QStringLiteral("❌ Move failed: a folder cannot be placed inside itself")},
        {move(at("dir/inner"), at("dir")), QStringLiteral("❌ Move failed: the destination holds the source")},
        {move(at("dir/./inner"), at("dir/inner")), QStringLiteral("❌ Move failed: source and destination are the same item")},
        {copy(at("dir/inner/f.txt"), QStringLiteral("/srv/elsewhere.txt")),
         QStringLiteral("❌ ❌ Safety gate: Outside DUZIVE workspace")},
        {rename(at("dir/inner/f.txt"), QStringLiteral("../escape.txt")),
         QStringLiteral("❌ Move failed: \"../escape.txt\" is not a file name")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.text, c.expected);
        EXPECT_FALSE(c.result.ok) << qPrintable(c.expected);
    }
    // Checked once for all rows: the file is intact, no stray or hidden entry lies beside inner,
    // and refused calls leave nothing in the audit log.
    EXPECT_EQ(readFile(at("dir/inner/f.txt")), "F");
    EXPECT_EQ(QDir(at("dir")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"inner"});
    EXPECT_TRUE(audit().isEmpty());
}

TEST_F(FileOperationsTest, LinksAreSeenThrough)
{
    put(at("real/f.txt"), "F");
    // The same folder reached through a linked parent is still the same folder.
    ASSERT_TRUE(QFile::link(project, at("via")));
    EXPECT_EQ(copy(at("real"), at("via/real")).text, QStringLiteral("❌ Copy failed: source and destination are the same item"));
    // The last part, inner, does not exist, so the linked parent has to be resolved on its own to
    // see that the target lies inside the source.
    EXPECT_EQ(move(at("real"), at("via/real/inner")).text,
              QStringLiteral("❌ Move failed: a folder cannot be placed inside itself"));
    // A link as the destination is replaced by the copy; what it pointed at stays.
    ASSERT_TRUE(QFile::link(at("real"), at("alias")));
    // Here the last part is itself a link to the source, yet the copy is not refused as the same
    // item: links among the parents are followed, a link at the end is not.
    EXPECT_EQ(copy(at("real"), at("alias")).text, QStringLiteral("✅ Copied → ") + at("alias"));
    EXPECT_FALSE(QFileInfo(at("alias")).isSymLink());
    EXPECT_EQ(readFile(at("alias/f.txt")), "F");
    EXPECT_EQ(readFile(at("real/f.txt")), "F");
}

TEST_F(FileOperationsTest, MoveAsksBeforeGivingUpTheSource)
{
    put(at("a.txt"), "A");
    put(at("b.txt"), "old B");

    // Scripts a no for the first question only; the second move falls back to the fixture's yes.
    dialogs->answerQuestion(false);
    EXPECT_EQ(move(at("a.txt"), at("b.txt")).text, "❌ ❌ Safety gate: delete cancelled");
    EXPECT_EQ(readFile(at("a.txt")), "A");

    EXPECT_EQ(move(at("a.txt"), at("b.txt")).text, QStringLiteral("✅ Moved → ") + at("b.txt"));
    EXPECT_FALSE(QFileInfo::exists(at("a.txt")));
    EXPECT_EQ(readFile(at("b.txt")), "A");
    // Two questions for two moves: an earlier answer is not remembered.
    const auto questions = dialogs->asked(ScriptedDialogs::Kind::Question);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].message.contains(at("a.txt")));

    // The cancelled move adds no entry.
    const auto entries = audit();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].action, "move");
}

TEST_F(FileOperationsTest, RenameUsesTheTrimmedNameInTheSameFolder)
{
    put(at("docs/draft.md"), "D");
    // Blanks and the line break are trimmed before the name is joined to the source's folder,
    // giving docs/final.md. Success is reported as a move.
    EXPECT_EQ(rename(at("docs/draft.md"), QStringLiteral("  final.md \n")).text, QStringLiteral("✅ Moved → ") + at("docs/final.md"));
    EXPECT_EQ(readFile(at("docs/final.md")), "D");
    EXPECT_FALSE(QFileInfo::exists(at("docs/draft.md")));

    put(at("folder/x.txt"), "X");
    EXPECT_EQ(rename(at("folder"), QStringLiteral("renamed")).text, QStringLiteral("✅ Moved → ") + at("renamed"));
    EXPECT_EQ(readFile(at("renamed/x.txt")), "X");
}
