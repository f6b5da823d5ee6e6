#include "services/tools/ListDirectory.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>

namespace {

class ListDirectoryTest : public TestHomeFixture {};

TEST_F(ListDirectoryTest, ListsEntriesSortedWithFolderMarks)
{
    const QString root = testHome.path("list");
    ASSERT_TRUE(writeTestFile(root + "/b.txt", "b"));
    ASSERT_TRUE(writeTestFile(root + "/.env", "e"));
    ASSERT_TRUE(writeTestFile(root + "/Zeta/inner.txt", "z"));
    ASSERT_TRUE(QDir().mkpath(root + "/a"));
    ASSERT_TRUE(QFile::link(root + "/Zeta", root + "/link"));

    EXPECT_EQ(ToolExecutor::listDirectory(root).text, "📄 .env\n📁 Zeta\n📁 a\n📄 b.txt\n📁 link");
    EXPECT_EQ(ToolExecutor::listDirectory(root + "/a").text, "");
    EXPECT_EQ(ToolExecutor::listDirectory(root + "/missing").text, "Error: " + root + "/missing");
    EXPECT_EQ(ToolExecutor::listDirectory(root + "/b.txt").text, "Error: " + root + "/b.txt");
}

} // namespace
