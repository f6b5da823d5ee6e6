#include "support/TestHome.h"

#include "services/generation/RichProjectBootstrap.h"

#include <QDir>
#include <QFile>

namespace {

class RichProjectBootstrapTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        RichProjectBootstrap::resetForTesting();
        root = testHome.path(QStringLiteral("Projects"));
        ASSERT_TRUE(QDir().mkpath(root));
        for (const char* name : {"Missing", "Stub", "Complete"}) {
            RichProjectBootstrap::registerCanonicalProject(
                {QString::fromLatin1(name),
                 [](const QString& dir) { return QFile::exists(dir + QStringLiteral("/stub")); },
                 [this](const QString& dir) {
                     writes << QDir(dir).dirName();
                     return writeTestFile(dir + QStringLiteral("/README.md"), "sample");
                 }});
        }
    }
    void TearDown() override { RichProjectBootstrap::resetForTesting(); }

    QString root;
    QStringList writes;
};

} // namespace

TEST_F(RichProjectBootstrapTest, WritesTheMissingAndTheStubsOnly)
{
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/Stub/stub"), ""));
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/Complete/main.swift"), "code"));

    const QStringList written = RichProjectBootstrap::ensureCanonicalProjects(root);

    EXPECT_EQ(written, (QStringList{root + QStringLiteral("/Missing"), root + QStringLiteral("/Stub")}));
    EXPECT_EQ(writes, (QStringList{"Missing", "Stub"}));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/Complete/README.md")));
    // Complete now: a second run writes nothing.
    writes.clear();
    QFile::remove(root + QStringLiteral("/Stub/stub"));
    EXPECT_TRUE(RichProjectBootstrap::ensureCanonicalProjects(root).isEmpty());
    EXPECT_TRUE(writes.isEmpty());
}

TEST_F(RichProjectBootstrapTest, AFileInTheWayIsLeftAlone)
{
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/Missing"), "not a folder"));
    const QStringList written = RichProjectBootstrap::ensureCanonicalProjects(root);
    EXPECT_FALSE(written.contains(root + QStringLiteral("/Missing")));
    EXPECT_FALSE(writes.contains(QStringLiteral("Missing")));
}
