/*
 * Checks that a path opened below a root folder can neither pass through a link nor climb out with
 * "..". Tests ask BeneathRoot for a parent folder or an entry, and writes pass the returned
 * descriptor and name on to AtomicFileWriter::writeAt. The test parameter picks the way of
 * resolving through a switch that outlives the objects, so SetUp sets it before a test makes its
 * BeneathRoot and TearDown puts it back. A single file in a folder beside the root serves as
 * witness: its bytes, and its being alone there, show that nothing got out.
 */
#include "platform/AtomicFileWriter.h"
#include "platform/BeneathRoot.h"
#include "platform/BoundedFile.h"
#include "support/LinkSwapper.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace {

// A file that cannot be opened gives a marker, not an empty array, so a lost file is not mistaken
// for an emptied one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every case runs twice: resolved by the kernel (openat2) and walked a folder at a time.
class BeneathRootTest : public TestHomeFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // Only the kernel variant can be skipped, as the walk does not need openat2. The skip
        // returns from SetUp at once and the test body does not run, but TearDown still does.
        if (!GetParam() && !BeneathRoot::kernelResolvesBeneath())
            GTEST_SKIP() << "this kernel has no openat2";
        BeneathRoot::forceWalkForTesting(GetParam());
        ASSERT_TRUE(QDir().mkpath(root()));
        ASSERT_TRUE(writeTestFile(outside() + "/kept.txt", "outside"));
    }
    void TearDown() override { BeneathRoot::forceWalkForTesting(false); }

    QString root() const { return testHome.path("root"); }
    QString outside() const { return testHome.path("outside"); }
    QString at(const QString& relative) const { return root() + u'/' + relative; }
};

TEST_P(BeneathRootTest, MakesMissingFoldersAndReachesWhatIsThere)
{
    const BeneathRoot beneath(root());
    ASSERT_FALSE(beneath.failure());
    const BeneathRoot::Parent parent = beneath.openParent("a/b/c/notes.txt", true);
    ASSERT_FALSE(parent.failure) << qPrintable(parent.failure->text());
    EXPECT_EQ(parent.name, "notes.txt");
    EXPECT_TRUE(QFileInfo(at("a/b/c")).isDir());
    ASSERT_TRUE(AtomicFileWriter::writeAt(parent.folder.get(), parent.name, "hello", AtomicFileWriter::Mode::Shared,
                                          at("a/b/c/notes.txt")));

    const BeneathRoot::Opened file = beneath.openEntry("a/b/c/notes.txt", O_RDONLY | O_NONBLOCK);
    ASSERT_FALSE(file.failure);
    EXPECT_EQ(BoundedFile::readOpened(file.fd.get(), 100), QByteArray("hello"));
    EXPECT_FALSE(beneath.openFolder("", false).failure) << "the root itself";
    // Empty and "." components are passed over, so this names the a/b/c made above.
    EXPECT_FALSE(beneath.openFolder("a/./b//c", false).failure);
}

// Whatever stands in the way is named, and nothing is made or reached past it.
TEST_P(BeneathRootTest, RefusesLinksParentsAndFilesInTheWay)
{
    ASSERT_TRUE(QFile::link(outside(), at("out")));
    ASSERT_TRUE(QDir().mkpath(at("real")));
    ASSERT_TRUE(QFile::link(at("real"), at("inner"))); // a link that stays below the root
    ASSERT_TRUE(QFile::link(outside() + "/kept.txt", at("kept.txt")));
    ASSERT_TRUE(writeTestFile(at("plain"), "file"));
    const BeneathRoot beneath(root());

    // The path reported is that of the component in the way, not of the whole request:
    // "out/new/notes.txt" stops at root/out. With ".." the whole requested path is reported
    // instead.
    const struct {
        const char* relative;
        int error;
        QString at;
        bool link;
    } cases[] = {
        {"out/new/notes.txt", ELOOP, at("out"), true},
        {"inner/notes.txt", ELOOP, at("inner"), true},
        {"plain/notes.txt", ENOTDIR, at("plain"), false},
        {"../outside/notes.txt", EXDEV, at("../outside/notes.txt"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        const BeneathRoot::Parent parent = beneath.openParent(c.relative, true);
        ASSERT_TRUE(parent.failure);
        EXPECT_EQ(parent.failure->error, c.error);
        EXPECT_EQ(parent.failure->at, c.at);
        EXPECT_EQ(parent.failure->link, c.link);
    }
    EXPECT_EQ(beneath.openParent("out/new/notes.txt", true).failure->text(), at("out") + " is a link");
    // The last component is not followed either.
    const BeneathRoot::Opened file = beneath.openEntry("kept.txt", O_RDONLY | O_NONBLOCK);
    ASSERT_TRUE(file.failure);
    EXPECT_TRUE(file.failure->link);
    // A name that is simply absent gives ENOENT, so callers can tell it from a refused link.
    EXPECT_EQ(beneath.openEntry("missing.txt", O_RDONLY).failure->error, ENOENT);
    // Had the link been followed while missing folders were made, a folder "new" would show up
    // here.
    EXPECT_EQ(QDir(outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"kept.txt"});
    EXPECT_EQ(contents(outside() + "/kept.txt"), "outside");
}

// A job swaps the file for a link to a file outside, or its folder for a link to a
// folder outside, while files are written there: every write lands below the root or
// fails, and the outside is never touched.
TEST_P(BeneathRootTest, SwappedLinksNeverCarryAWriteOutside)
{
    ASSERT_TRUE(writeTestFile(at("notes.txt"), "first"));
    ASSERT_TRUE(writeTestFile(at("sub/notes.txt"), "first"));
    const BeneathRoot beneath(root());
    {
        LinkSwapper file(at("notes.txt"), outside() + "/kept.txt");
        LinkSwapper folder(at("sub"), outside());
        ASSERT_TRUE(file.ready() && folder.ready());
        // Without this wait the loop could finish before the first swap and prove nothing.
        file.awaitSwaps(1);
        folder.awaitSwaps(1);
        for (int i = 0; i < 300; ++i) {
            for (const char* relative : {"notes.txt", "sub/notes.txt"}) {
                const BeneathRoot::Parent parent = beneath.openParent(relative, true);
                // Failing is a valid outcome while a link is in place, so neither the open nor the
                // write result is checked; only the state outside counts.
                if (!parent.failure)
                    AtomicFileWriter::writeAt(parent.folder.get(), parent.name, "written", AtomicFileWriter::Mode::Shared,
                                              at(relative));
            }
        }
    }
    // A write through the folder link would add notes.txt here, and one through the file link
    // would change the bytes of kept.txt.
    EXPECT_EQ(QDir(outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"kept.txt"});
    EXPECT_EQ(contents(outside() + "/kept.txt"), "outside");
}

// The value is what forceWalkForTesting receives: false runs as "openat2", true as "walk".
INSTANTIATE_TEST_SUITE_P(Resolution, BeneathRootTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "walk" : "openat2"; });

} // namespace
