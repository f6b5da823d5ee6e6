#include "platform/BeneathRoot.h"
#include "services/tools/DeletePath.h"
#include "services/tools/EditFile.h"
#include "services/tools/WriteFile.h"
#include "support/LinkSwapper.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ToolExecutor;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The file tools in a project of the install's Projects folder, with the user's own
// files beside it (~/.bashrc, ~/Documents) that no tool may reach through a link. Every
// case runs with the kernel's openat2 and with the component walk.
class FileToolLinkTest : public ToolLayerFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (!GetParam() && !BeneathRoot::kernelResolvesBeneath())
            GTEST_SKIP() << "this kernel has no openat2";
        BeneathRoot::forceWalkForTesting(GetParam());
        project = testHome.home() + QStringLiteral("/DUZIVE/Projects/Demo");
        ASSERT_TRUE(QDir().mkpath(project));
        ASSERT_TRUE(writeTestFile(bashrc(), "export PATH=/usr/bin\n"));
        ASSERT_TRUE(writeTestFile(documents() + "/report.txt", "the user's report"));
    }
    void TearDown() override { BeneathRoot::forceWalkForTesting(false); }

    QString at(const QString& relative) const { return project + u'/' + relative; }
    QString bashrc() const { return testHome.home() + "/.bashrc"; }
    QString documents() const { return testHome.home() + "/Documents"; }

    void expectOutsideUntouched() const
    {
        EXPECT_EQ(contents(bashrc()), "export PATH=/usr/bin\n");
        EXPECT_FALSE(QFileInfo(bashrc()).isSymLink());
        EXPECT_EQ(entries(documents()), QStringList{"report.txt"});
        EXPECT_EQ(contents(documents() + "/report.txt"), "the user's report");
    }

    QString project;
};

// The file is swapped for a link to ~/.bashrc, and back, while the agent writes, edits
// and deletes it: each call works on the file or fails on the link, never on ~/.bashrc.
TEST_P(FileToolLinkTest, ASwappedFileNeverCarriesAToolOutside)
{
    ASSERT_TRUE(writeTestFile(at("notes.txt"), "first"));
    {
        LinkSwapper swapper(at("notes.txt"), bashrc());
        ASSERT_TRUE(swapper.ready());
        swapper.awaitSwaps(1);
        for (int i = 0; i < 300; ++i) {
            writeFile(at("notes.txt"), "written by the agent");
            editFile(at("notes.txt"), "e", "E");
            if (i % 10 == 0)
                deletePath(at("notes.txt"));
        }
    }
    expectOutsideUntouched();
}

// The folder is swapped for a link to ~/Documents while the agent works in it.
TEST_P(FileToolLinkTest, ASwappedFolderNeverCarriesAToolOutside)
{
    ASSERT_TRUE(writeTestFile(at("sub/notes.txt"), "first"));
    {
        LinkSwapper swapper(at("sub"), documents());
        ASSERT_TRUE(swapper.ready());
        swapper.awaitSwaps(1);
        for (int i = 0; i < 300; ++i) {
            writeFile(at("sub/notes.txt"), "written by the agent");
            writeFile(at("sub/report.txt"), "overwritten");
            editFile(at("sub/notes.txt"), "e", "E");
            createDirectory(at("sub/new/deeper"));
            deletePath(at("sub/new"));
            deletePath(at("sub/report.txt"));
        }
    }
    expectOutsideUntouched();
}

// A link found in the way is named in the answer; nothing is written past it.
TEST_P(FileToolLinkTest, ALinkInThePathIsRefusedInClearWords)
{
    ASSERT_TRUE(QFile::link(documents(), at("docs")));
    ASSERT_TRUE(QDir().mkpath(at("real")));
    ASSERT_TRUE(QFile::link(at("real"), at("alias")));
    for (const QString& link : {at("docs"), at("alias")}) {
        const ToolResult written = writeFile(link + "/notes.txt", "x");
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(written.text, "Error: " + link + "/notes.txt changed while the tool was working on it: " + link
                                    + " is now a link, and the file tools follow no link inside the workspace");
        EXPECT_FALSE(createDirectory(link + "/new").ok);
        EXPECT_FALSE(deletePath(link + "/report.txt").ok);
    }
    EXPECT_TRUE(entries(at("real")).isEmpty());
    expectOutsideUntouched();
}

// A link the user made as the file itself (AGENTS.md -> docs/AGENTS.md) is written
// through while it stays in the project; one that leads out of it is refused.
TEST_P(FileToolLinkTest, ALastLinkIsFollowedOnlyWithinTheProject)
{
    ASSERT_TRUE(writeTestFile(at("docs/AGENTS.md"), "old rules"));
    ASSERT_TRUE(QFile::link("docs/AGENTS.md", at("AGENTS.md")));
    EXPECT_EQ(writeFile(at("AGENTS.md"), "new rules").text, "Wrote 9 bytes → " + at("AGENTS.md"));
    EXPECT_TRUE(QFileInfo(at("AGENTS.md")).isSymLink());
    EXPECT_EQ(contents(at("docs/AGENTS.md")), "new rules");
    EXPECT_EQ(editFile(at("AGENTS.md"), "new", "newer").text, "Edited " + at("AGENTS.md"));
    EXPECT_EQ(contents(at("docs/AGENTS.md")), "newer rules");
    EXPECT_TRUE(QFileInfo(at("AGENTS.md")).isSymLink());

    const QString other = testHome.home() + "/DUZIVE/Projects/Other";
    ASSERT_TRUE(writeTestFile(other + "/notes.txt", "the other project's"));
    ASSERT_TRUE(QFile::link(bashrc(), at("rc")));
    ASSERT_TRUE(QFile::link("../Other/notes.txt", at("sideways.txt")));
    const struct {
        QString link;
        QString target;
        QString scope;
    } refused[] = {
        {at("rc"), bashrc(), project},
        {at("sideways.txt"), "../Other/notes.txt", project},
    };
    for (const auto& c : refused) {
        const QString expected = "Error: refused to write " + c.link + ": it is a link to " + c.target
            + ", which lies outside " + c.scope;
        EXPECT_EQ(writeFile(c.link, "x").text, expected);
        EXPECT_EQ(editFile(c.link, "e", "E").text, expected);
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
    }
    EXPECT_EQ(contents(other + "/notes.txt"), "the other project's");
    expectOutsideUntouched();
}

// Deleting a folder takes a link inside it, never what the link points at.
TEST_P(FileToolLinkTest, DeletingATreeRemovesItsLinksNotTheirTargets)
{
    ASSERT_TRUE(writeTestFile(at("tree/a/b/file.txt"), "f"));
    ASSERT_TRUE(QFile::link(documents(), at("tree/a/documents")));
    ASSERT_TRUE(QFile::link(bashrc(), at("tree/a/b/rc")));
    EXPECT_EQ(deletePath(at("tree")).text, "Deleted " + at("tree"));
    EXPECT_FALSE(QFileInfo::exists(at("tree")));
    EXPECT_EQ(deletePath(at("tree")).text, "Error: no such file or folder: " + at("tree"));
    expectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Resolution, FileToolLinkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "walk" : "openat2"; });

} // namespace
