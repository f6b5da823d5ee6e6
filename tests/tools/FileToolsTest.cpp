/*
 * Runs the file tools on real files in a project under the test home and checks the answer text,
 * the verdict, the reported effects and what is left on disk. Two cases follow a change further: a
 * tool queues a note, the event loop delivers it to the registered LocalChangeObserver, and for a
 * bound cloud folder it ends as a pending change in CloudProjectSync. Those cases register their
 * observer before the first call and run processEvents before they look at the result. Many
 * expectations compare whole answers, so a change of wording in a tool has to be made here too.
 */
#include "services/cloud/CloudLocalChangeObserver.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/tools/DeletePath.h"
#include "services/tools/EditFile.h"
#include "services/tools/FileSearch.h"
#include "services/tools/LocalChangeNote.h"
#include "services/tools/ReadFile.h"
#include "services/tools/WriteFile.h"
#include "support/RecordingLocalChangeObserver.h"
#include "support/ScopedService.h"
#include "ToolLayerFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace ToolExecutor;

namespace {

// The tool handlers are registered as in the application, which also installs the
// tolerant matcher behind edit_file; the files lie in the install's Projects folder.
class FileToolsTest : public ToolLayerFixture {
protected:
    // The folder must exist before a case starts, since some cases pass the project itself as the
    // path. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        project = testHome.home() + QStringLiteral("/DUZIVE/Projects/Demo");
        ASSERT_TRUE(QDir().mkpath(project));
    }

    QString at(const QString& relative) const { return project + u'/' + relative; }

    // A file that cannot be opened gives a marker instead of empty bytes, so an expected empty
    // file (run.sh below) cannot be confused with a missing one.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QByteArray numberedLines(int count, bool finalNewline)
    {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += "line " + QByteArray::number(i) + (i < count || finalNewline ? "\n" : "");
        return text;
    }

    QString project;
};

TEST_F(FileToolsTest, ReadFileLineLimit)
{
    ASSERT_TRUE(writeTestFile(at("plain.txt"), numberedLines(600, false)));
    ASSERT_TRUE(writeTestFile(at("ended.txt"), numberedLines(600, true)));
    ASSERT_TRUE(writeTestFile(at("exact.txt"), numberedLines(500, false)));
    // Built without a final break because the marker brings its own: plain.txt cut at 500 is these
    // lines, then "\n…[100 more lines]…", from 600 - 500.
    const QString first500 = QString::fromUtf8(numberedLines(500, false));

    // A limit of zero or below keeps no line, which leaves the marker alone with its leading
    // break. A limit equal to the number of pieces adds no marker: 500 of 500 for exact.txt, 601
    // of 601 for ended.txt, whose final break then survives.
    const struct {
        const char* file;
        qint64 limit;
        QString expected;
    } cases[] = {
        {"plain.txt", 500, first500 + "\n…[100 more lines]…"},
        // The empty piece after the final line break counts as a line.
        {"ended.txt", 500, first500 + "\n…[101 more lines]…"},
        {"plain.txt", 0, "\n…[600 more lines]…"},
        {"plain.txt", -7, "\n…[600 more lines]…"},
        {"plain.txt", 1, "line 1\n…[599 more lines]…"},
        {"exact.txt", 500, first500},
        {"ended.txt", 601, QString::fromUtf8(numberedLines(600, true))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readFile(at(c.file), c.limit).text, c.expected) << c.file << " limit " << c.limit;
}

TEST_F(FileToolsTest, ReadFileRefusals)
{
    // A lone 0xE9 is "é" in Latin-1 but an unfinished sequence in UTF-8, so the file exists and
    // opens, yet is refused like a missing one instead of being shown with replacement characters.
    ASSERT_TRUE(writeTestFile(at("latin1.txt"), "caf\xe9"));
    EXPECT_EQ(readFile(at("missing.txt"), 500).text, "Error: cannot read " + at("missing.txt"));
    EXPECT_EQ(readFile(at("latin1.txt"), 500).text, "Error: cannot read " + at("latin1.txt"));
    EXPECT_EQ(readFile(project, 500).text, "Error: cannot read " + project);
    EXPECT_TRUE(readFile("", 500).text.startsWith("Error: missing file path for read_file"));
    // Each refusal is a failed call, whatever its wording.
    for (const QString& refused : {at("missing.txt"), at("latin1.txt"), project, QString()})
        EXPECT_FALSE(readFile(refused, 500).ok) << qPrintable(refused);
    // The home's tilde is expanded before the disk is read.
    ASSERT_TRUE(writeTestFile(testHome.home() + "/note.txt", "hello"));
    EXPECT_EQ(readFile("~/note.txt", 500).text, "hello");
    EXPECT_TRUE(readFile("~/note.txt", 500).ok);
}

TEST_F(FileToolsTest, ReadFileCapsLongText)
{
    // The text is a single line, so the limit of 500 lines cannot shorten it and the cap on length
    // must. Of 200,000 characters the first and last 75,000 stay and the middle 50,000 go; the
    // different letters show which end each half came from.
    const QByteArray big = QByteArray(100'000, 'a') + QByteArray(100'000, 'b');
    ASSERT_TRUE(writeTestFile(at("big.txt"), big));
    const QString result = readFile(at("big.txt"), 500).text;
    EXPECT_EQ(result, QString(75'000, 'a') + "\n…[truncated]…\n" + QString(75'000, 'b'));
}

TEST_F(FileToolsTest, WriteFileCreatesFoldersAndCountsBytes)
{
    // The answer counts UTF-8 bytes, not characters: the single "é" makes 2. The three parent
    // folders do not exist beforehand.
    EXPECT_EQ(writeFile(at("a/b/c/é.txt"), "é").text, "Wrote 2 bytes → " + at("a/b/c/é.txt"));
    EXPECT_EQ(contents(at("a/b/c/é.txt")), "é");
    // Replacing keeps the mode of the file it replaces.
    ASSERT_TRUE(writeTestFile(at("run.sh"), "old"));
    ASSERT_TRUE(QFile::setPermissions(at("run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Empty content is a valid write that truncates the file, not a missing argument.
    EXPECT_EQ(writeFile(at("run.sh"), "").text, "Wrote 0 bytes → " + at("run.sh"));
    EXPECT_EQ(contents(at("run.sh")), "");
    EXPECT_EQ(fileMode(at("run.sh")), 0700);

    EXPECT_TRUE(writeFile(project, "x").text.startsWith("Error: ")); // a folder is in the way
    ASSERT_TRUE(writeTestFile(at("plain"), "file"));
    // The parent is a regular file, so no folder can be made there; the write must fail without
    // replacing that file.
    EXPECT_TRUE(writeFile(at("plain/inner.txt"), "x").text.startsWith("Error: "));
    EXPECT_EQ(contents(at("plain")), "file");
}

TEST_F(FileToolsTest, CreateAndDeletePaths)
{
    // Creating a folder that already exists succeeds with the same answer, so repeating the call
    // does no harm.
    EXPECT_EQ(createDirectory(at("x/y/z")).text, "Created " + at("x/y/z"));
    EXPECT_EQ(createDirectory(at("x/y/z")).text, "Created " + at("x/y/z"));
    EXPECT_TRUE(QFileInfo(at("x/y/z")).isDir());
    ASSERT_TRUE(writeTestFile(at("file"), "f"));
    EXPECT_TRUE(createDirectory(at("file/sub")).text.startsWith("Error: "));

    ASSERT_TRUE(writeTestFile(at("x/y/z/deep.txt"), "d"));
    // The folder is not empty: everything below it goes with it.
    EXPECT_EQ(deletePath(at("x")).text, "Deleted " + at("x"));
    EXPECT_FALSE(QFileInfo::exists(at("x")));
    EXPECT_EQ(deletePath(at("file")).text, "Deleted " + at("file"));
    // Deleting is not repeatable in the same way: a second call finds nothing and is a failed
    // call.
    const ToolResult again = deletePath(at("file"));
    EXPECT_TRUE(again.text.startsWith("Error: "));
    EXPECT_FALSE(again.ok);

    // A link goes, what it points at stays.
    ASSERT_TRUE(writeTestFile(at("kept/inside.txt"), "k"));
    ASSERT_TRUE(QFile::link(at("kept"), at("link")));
    EXPECT_EQ(deletePath(at("link")).text, "Deleted " + at("link"));
    EXPECT_EQ(contents(at("kept/inside.txt")), "k");
}

TEST_F(FileToolsTest, EditFileExactTolerantAndNotFound)
{
    // Three matches over two lines: an exact edit replaces each of them, not just the first.
    ASSERT_TRUE(writeTestFile(at("three.txt"), "foo bar foo\nfoo\n"));
    EXPECT_EQ(editFile(at("three.txt"), "foo", "qux").text, "Edited " + at("three.txt"));
    EXPECT_EQ(contents(at("three.txt")), "qux bar qux\nqux\n");

    // Found only with its indentation changed: replaced once, the result names how.
    const QByteArray swift = "struct A {\n    func run() {\n        go()\n    }\n}\n";
    // The old text below indents go() by two spaces where the file has eight, so an exact search
    // misses and the tolerant matcher has to find it.
    ASSERT_TRUE(writeTestFile(at("A.swift"), swift));
    const QString result = editFile(at("A.swift"), "func run() {\n  go()\n}", "func run() { stop() }").text;
    EXPECT_TRUE(result.startsWith("Edited " + at("A.swift") + " (fuzzy ")) << result.toStdString();
    // Pins only the end of the answer, a score with two decimals; the name of the way it matched,
    // between "(fuzzy " and the comma, is left open.
    EXPECT_TRUE(QRegularExpression(R"(, score [01]\.\d\d\)$)").match(result).hasMatch()) << result.toStdString();
    EXPECT_TRUE(contents(at("A.swift")).contains("stop()"));
    EXPECT_FALSE(contents(at("A.swift")).contains("go()"));

    const QString notFound = "Error: old_string not found in " + at("three.txt") + " (exact + fuzzy patch failed)";
    EXPECT_EQ(editFile(at("three.txt"), "nothing like it at all, really", "x").text, notFound);
    // An empty old text would match between every two characters: it is not found.
    EXPECT_EQ(editFile(at("three.txt"), "", "x").text, notFound);
    // Neither miss may have touched the file, so it still holds the result of the first edit.
    EXPECT_EQ(contents(at("three.txt")), "qux bar qux\nqux\n");

    EXPECT_EQ(editFile(at("missing.txt"), "a", "b").text, "Error: cannot read " + at("missing.txt"));
    EXPECT_TRUE(editFile("<path>", "a", "b").text.startsWith("Error: invalid path"));
}

// What the run shows rests on the verdict and the effects, never on the wording: a
// failed write or edit reports nothing written.
TEST_F(FileToolsTest, WritesReportWhatTheyChangedAndFailuresReportNothing)
{
    // A write reports FileWritten with path and content, while an edit and a new folder report
    // FileChanged, from which only the path is checked. The size is asserted before first() is
    // called, because first() must not be used on an empty list.
    const ToolResult written = writeFile(at("w/one.txt"), "hi");
    EXPECT_TRUE(written.ok);
    ASSERT_EQ(written.effects.size(), 1);
    // get_if answers null when the effect is of another kind, so the pointer is asserted before it
    // is read.
    const auto* file = std::get_if<ToolEffects::FileWritten>(&written.effects.first());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path, at("w/one.txt"));
    EXPECT_EQ(file->content, "hi");

    const ToolResult edited = editFile(at("w/one.txt"), "hi", "ho");
    EXPECT_TRUE(edited.ok);
    ASSERT_EQ(edited.effects.size(), 1);
    EXPECT_EQ(std::get<ToolEffects::FileChanged>(edited.effects.first()).path, at("w/one.txt"));

    const ToolResult created = createDirectory(at("w/sub"));
    EXPECT_TRUE(created.ok);
    ASSERT_EQ(created.effects.size(), 1);
    EXPECT_EQ(std::get<ToolEffects::FileChanged>(created.effects.first()).path, at("w/sub"));

    ASSERT_TRUE(writeTestFile(at("plain"), "file"));
    // The four calls run once each, in this order, before the loop body starts. They fail for
    // different reasons: a regular file as the parent (first and last), old text that is not
    // there, and a file that does not exist.
    for (const ToolResult& failed : {writeFile(at("plain/inner.txt"), "x"), editFile(at("w/one.txt"), "absent", "x"),
                                     editFile(at("missing.txt"), "a", "b"), createDirectory(at("plain/sub"))}) {
        EXPECT_FALSE(failed.ok) << failed.text.toStdString();
        EXPECT_TRUE(failed.effects.isEmpty()) << failed.text.toStdString();
    }
}

TEST_F(FileToolsTest, ChangesAreNotedOnTheMainThread)
{
    // The test keeps its own shared pointer, so the list that `noted` refers to stays alive while
    // the observer is registered.
    const auto observer = std::make_shared<RecordingLocalChangeObserver>();
    const ScopedService<LocalChangeObserver> registered(observer);
    const QList<RecordingLocalChangeObserver::Noted>& noted = observer->noted;

    // Seven calls, three notes: the write, the edit that matched and the first delete. The missed
    // edit, the read, the new folder and the second delete leave none, although a new folder does
    // report an effect.
    writeFile(at("n.txt"), "one two");
    editFile(at("n.txt"), "two", "three");
    editFile(at("n.txt"), "absent text entirely different", "x");
    readFile(at("n.txt"), 500);
    createDirectory(at("folder"));
    deletePath(at("n.txt"));
    deletePath(at("n.txt"));
    EXPECT_TRUE(noted.isEmpty()); // queued, never waited for
    QCoreApplication::processEvents();

    ASSERT_EQ(noted.size(), 3);
    EXPECT_EQ(noted[0].path, at("n.txt"));
    EXPECT_EQ(noted[0].content, "one two");
    EXPECT_FALSE(noted[0].deleted);
    EXPECT_EQ(noted[1].content, "one three");
    // A deletion carries no content at all, which keeps it apart from a file written empty.
    EXPECT_EQ(noted[2].content, std::nullopt);
    EXPECT_TRUE(noted[2].deleted);
}

TEST_F(FileToolsTest, ChangesInsideABoundFolderWaitForTheCloudPush)
{
    // Wired as at start-up.
    const ScopedService<LocalChangeObserver> registered(std::make_shared<CloudLocalChangeObserver>());
    const QString mirror = testHome.home() + "/DUZIVE/Data/cloud-temp/p1";
    // The binding must come before the writes: it ties paths under the mirror to project p1. The
    // mirror folder itself is first made by writeFile.
    CloudProjectSync::shared().bindTempRoot("p1", mirror);

    writeFile(mirror + "/src/a.txt", "first");
    writeFile(mirror + "/b.txt", "b");
    editFile(mirror + "/src/a.txt", "first", "second");
    writeFile(mirror + "-other/c.txt", "outside"); // a sibling whose name starts alike
    writeFile(at("d.txt"), "not bound");
    deletePath(mirror + "/b.txt");
    QCoreApplication::processEvents();

    using Change = CloudProjectSync::Change;
    // Each path appears once, relative to the mirror and in its last state: a.txt was written and
    // then edited, so only "second" remains, and b.txt was written and then deleted, so only the
    // deletion does.
    EXPECT_EQ(CloudProjectSync::shared().takePendingChanges("p1"),
              (QList<Change>{{"src/a.txt", QString("second"), false}, {"b.txt", std::nullopt, true}}));
    // Taking the changes empties the list, so the same change is not handed out twice.
    EXPECT_TRUE(CloudProjectSync::shared().takePendingChanges("p1").isEmpty());
}

TEST_F(FileToolsTest, GlobListsAtMost80AndSkipsGit)
{
    // With 200 matches the cap of 80 has to act. Skipping empty parts below drops the piece after
    // the final line break, which would otherwise make the count 81.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(writeTestFile(at(QStringLiteral("many/f%1.txt").arg(i)), "x"));
    ASSERT_TRUE(writeTestFile(at("few/.git/inside.swift"), "x"));
    ASSERT_TRUE(writeTestFile(at("few/src/Main.swift"), "x"));

    EXPECT_EQ(globFiles("*.txt", at("many")).text.split('\n', Qt::SkipEmptyParts).size(), 80);
    // Both files in "few" match the pattern, so comparing the whole answer proves that the one
    // under .git was left out.
    EXPECT_EQ(globFiles("*.swift", at("few")).text, at("few/src/Main.swift") + "\n");
    EXPECT_EQ(globFiles("*.none", at("few")).text, "(no output)");
}

TEST_F(FileToolsTest, SearchIsOneFixedStringSearch)
{
    ASSERT_TRUE(writeTestFile(at("s/a.txt"), "it's here\n-v flag\n[x]*\n"));
    // The explicit size of 16 (9 for the text, 1 for the zero byte, 6 for "binary") is needed
    // because the constructor would otherwise stop at the zero byte. The file holds the text
    // searched for next, so its absence from that answer shows that binary files give no lines.
    ASSERT_TRUE(writeTestFile(at("s/b.bin"), QByteArray("it's here\0binary", 16)));
    const QString file = at("s/a.txt");

    EXPECT_EQ(searchFiles("it's here", at("s"), 40).text, file + ":1:it's here\n");
    // A leading dash is the pattern, not an option.
    EXPECT_EQ(searchFiles("-v", at("s"), 40).text, file + ":2:-v flag\n");
    EXPECT_EQ(searchFiles("[x]*", at("s"), 40).text, file + ":3:[x]*\n");
    EXPECT_EQ(searchFiles("e", at("s"), 1).text, file + ":1:it's here\n");
    EXPECT_EQ(searchFiles("absent", at("s"), 40).text, "(no output)");
}

} // namespace
