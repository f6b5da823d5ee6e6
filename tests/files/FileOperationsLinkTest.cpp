#include "files/ProjectFolderFixture.h"

#include "platform/BeneathRoot.h"
#include "services/files/FileOperations.h"
#include "support/LinkSwapper.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

using namespace FileOperations;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Copying, moving and renaming for the agent in a project, with the user's own files
// beside it that no operation may reach through a link; with openat2 and with the
// component walk.
class FileOperationsLinkTest : public ProjectFolderFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ProjectFolderFixture::SetUp();
        if (!GetParam() && !BeneathRoot::kernelResolvesBeneath())
            GTEST_SKIP() << "this kernel has no openat2";
        BeneathRoot::forceWalkForTesting(GetParam());
        put(bashrc(), "export PATH=/usr/bin\n");
        put(documents() + "/report.txt", "the user's report");
    }
    void TearDown() override
    {
        BeneathRoot::forceWalkForTesting(false);
        ProjectFolderFixture::TearDown();
    }

    QString bashrc() const { return inHome(".bashrc"); }
    QString documents() const { return inHome("Documents"); }

    void expectOutsideUntouched() const
    {
        EXPECT_EQ(readFile(bashrc()), "export PATH=/usr/bin\n");
        EXPECT_FALSE(QFileInfo(bashrc()).isSymLink());
        EXPECT_EQ(entries(documents()), QStringList{"report.txt"});
        EXPECT_EQ(readFile(documents() + "/report.txt"), "the user's report");
    }
};

// The ordinary work: a file and a folder (with a link in it) from outside the project
// copied in, a move into new folders and a rename.
TEST_P(FileOperationsLinkTest, CopiesMovesAndRenamesAsBefore)
{
    const QString outside = inHome("Downloads");
    put(outside + "/photo.txt", "photo");
    put(outside + "/kit/a.txt", "A");
    put(outside + "/kit/inner/b.txt", "B");
    ASSERT_TRUE(QFile::link(bashrc(), outside + "/kit/rc"));
    ASSERT_TRUE(QFile::setPermissions(outside + "/kit/a.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    EXPECT_EQ(copy(outside + "/photo.txt", at("in/photo.txt")).text, "✅ Copied → " + at("in/photo.txt"));
    EXPECT_EQ(readFile(at("in/photo.txt")), "photo");
    EXPECT_EQ(copy(outside + "/kit", at("kit")).text, "✅ Copied → " + at("kit"));
    EXPECT_EQ(readFile(at("kit/inner/b.txt")), "B");
    EXPECT_EQ(fileMode(at("kit/a.txt")), 0700);
    EXPECT_EQ(QFileInfo(at("kit/rc")).symLinkTarget(), bashrc()) << "a link is copied as a link";

    EXPECT_EQ(move(at("kit"), at("moved/deeper/kit")).text, "✅ Moved → " + at("moved/deeper/kit"));
    EXPECT_EQ(readFile(at("moved/deeper/kit/a.txt")), "A");
    EXPECT_EQ(rename(at("moved/deeper/kit"), "tools").text, "✅ Moved → " + at("moved/deeper/tools"));
    EXPECT_TRUE(QFileInfo(at("moved/deeper/tools/rc")).isSymLink());
    EXPECT_EQ(entries(at("moved/deeper")), QStringList{"tools"});
    EXPECT_EQ(readFile(outside + "/kit/a.txt"), "A");
    expectOutsideUntouched();
}

// The destination's folder is swapped for a link to ~/Documents, or the file itself for
// a link to ~/.bashrc, while the agent copies and moves into it: each operation lands in
// the project or fails, and ~/Documents and ~/.bashrc stay as they are.
TEST_P(FileOperationsLinkTest, SwappedLinksNeverCarryAnOperationOutside)
{
    put(inHome("Downloads/photo.txt"), "photo");
    put(at("sub/keep.txt"), "kept");
    put(at("notes.txt"), "first");
    {
        LinkSwapper folder(at("sub"), documents());
        LinkSwapper file(at("notes.txt"), bashrc());
        ASSERT_TRUE(folder.ready() && file.ready());
        folder.awaitSwaps(1);
        file.awaitSwaps(1);
        for (int i = 0; i < 150; ++i) {
            copy(inHome("Downloads/photo.txt"), at("sub/report.txt"));
            copy(inHome("Downloads/photo.txt"), at("notes.txt"));
            put(at("a.txt"), "A");
            move(at("a.txt"), at("sub/a.txt"));
            rename(at("sub/a.txt"), "b.txt");
            move(at("notes.txt"), at("moved.txt"));
        }
    }
    expectOutsideUntouched();
}

// A source the agent may not read is refused, whatever name it is copied by: a hidden
// file by its path, and by its identity under another name (a hard link).
TEST_P(FileOperationsLinkTest, AHiddenSourceIsNotCopied)
{
    const QString key = inHome(".ssh/id_ed25519");
    put(key, "PRIVATE KEY");
    ASSERT_EQ(::link(QFile::encodeName(key).constData(), QFile::encodeName(inHome("innocent.txt")).constData()), 0);
    for (const QString& source : {key, inHome("innocent.txt")}) {
        const ToolResult result = copy(source, at("stolen.txt"));
        EXPECT_FALSE(result.ok) << qPrintable(source);
        EXPECT_TRUE(result.text.contains("refused to read")) << qPrintable(result.text);
    }
    EXPECT_EQ(entries(project), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Resolution, FileOperationsLinkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "walk" : "openat2"; });

} // namespace
