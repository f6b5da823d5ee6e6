#include "platform/HardLinkAliases.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A home with DUZIVE's folder and a key hidden, and a backup tree made with `cp -al`
// beside them.
class HardLinkAliasesTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeTestFile(own("secrets.json"), "secret\n"));
        ASSERT_TRUE(writeTestFile(own("chats/one.json"), "chat\n"));
        ASSERT_TRUE(writeTestFile(own("caches/pnpm/package.js"), "code\n"));
        ASSERT_TRUE(writeTestFile(key(), "key\n"));
        ASSERT_TRUE(writeTestFile(home("Backups/notes.txt"), "notes\n"));
        ASSERT_TRUE(writeTestFile(home("Documents/plan.txt"), "plan\n"));
    }

    QString home(const QString& rest) const { return testHome.home() + u'/' + rest; }
    QString own(const QString& rest) const { return home(QStringLiteral(".local/share/DUZIVE/") + rest); }
    QString key() const { return home(QStringLiteral(".ssh/id_ed25519")); }

    static bool link(const QString& from, const QString& to)
    {
        QDir().mkpath(QFileInfo(to).path());
        return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }

    QStringList aliases(const HardLinkAliases::Bounds& bounds = {}) const
    {
        QStringList found = HardLinkAliases::of({own(QString()).chopped(1), key()}, {own(QStringLiteral("caches"))},
                                                {testHome.home()}, bounds);
        found.sort();
        return found;
    }
};

} // namespace

TEST_F(HardLinkAliasesTest, TheOtherLinksOfHiddenFilesAreFoundOnceAndKept)
{
    // Nothing hidden has a second link: nothing is searched.
    const int before = HardLinkAliases::searchesMade();
    EXPECT_TRUE(aliases().isEmpty());
    EXPECT_EQ(HardLinkAliases::searchesMade(), before);

    ASSERT_TRUE(link(key(), home("Backups/2024/.ssh/id_ed25519")));
    ASSERT_TRUE(link(own("secrets.json"), home("Backups/2024/DUZIVE/secrets.json")));
    ASSERT_TRUE(link(own("chats/one.json"), home("Documents/deep/er/one.json")));
    // A link inside a folder that is not hidden is no secret's, nor is a linked file
    // outside the hidden entries.
    ASSERT_TRUE(link(own("caches/pnpm/package.js"), home("Documents/package.js")));
    ASSERT_TRUE(link(home("Backups/notes.txt"), home("Documents/notes.txt")));
    const QStringList expected{home("Backups/2024/.ssh/id_ed25519"), home("Backups/2024/DUZIVE/secrets.json"),
                               home("Documents/deep/er/one.json")};
    EXPECT_EQ(aliases(), expected);
    EXPECT_EQ(HardLinkAliases::searchesMade(), before + 1);

    // Later commands are answered from what was kept.
    EXPECT_EQ(aliases(), expected);
    EXPECT_EQ(HardLinkAliases::searchesMade(), before + 1);

    // A link made changes the file's link count, and the search runs again; a file left
    // with one link needs none.
    ASSERT_TRUE(link(key(), home("Documents/key-copy")));
    QStringList more = expected;
    more << home("Documents/key-copy");
    more.sort();
    EXPECT_EQ(aliases(), more);
    EXPECT_EQ(HardLinkAliases::searchesMade(), before + 2);
    ASSERT_TRUE(QFile::remove(home("Backups/2024/DUZIVE/secrets.json")));
    more.removeAll(home("Backups/2024/DUZIVE/secrets.json"));
    EXPECT_EQ(aliases(), more);
    EXPECT_EQ(HardLinkAliases::searchesMade(), before + 2);

    // A link swapped for another keeps the count, but the link found is gone: searched again.
    ASSERT_TRUE(QFile::remove(home("Documents/key-copy")));
    ASSERT_TRUE(link(key(), home("Documents/other-key")));
    more.removeAll(home("Documents/key-copy"));
    more << home("Documents/other-key");
    more.sort();
    EXPECT_EQ(aliases(), more);
    EXPECT_EQ(HardLinkAliases::searchesMade(), before + 3);
}

TEST_F(HardLinkAliasesTest, TheSearchStaysWithinItsBoundsAndFollowsNoLink)
{
    ASSERT_TRUE(link(key(), home("Backups/a/b/c/d/id_ed25519")));
    // Through a symbolic link the search does not go: the folder it names is searched where
    // it lies, if it lies under a root.
    const QString outside = testHome.root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(link(key(), outside + QStringLiteral("/id_ed25519")));
    ASSERT_TRUE(QFile::link(outside, home("Backups/elsewhere")));
    EXPECT_EQ(aliases(), QStringList{home("Backups/a/b/c/d/id_ed25519")});

    // Breadth first: as many entries as the home folder holds reach a link in it, and no
    // deeper one.
    ASSERT_TRUE(link(key(), home("near-key")));
    HardLinkAliases::Bounds few;
    few.searchLooked = int(QDir(testHome.home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot).size());
    EXPECT_EQ(aliases(few), QStringList{home("near-key")});
}
