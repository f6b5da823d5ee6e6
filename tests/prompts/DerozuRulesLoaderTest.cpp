/*
 * Writes rule files into a temporary user folder and a temporary project, then checks the prompt
 * text DerozuRulesLoader builds from them. User rules precede project rules, each file stands
 * under its own heading, and no usable rule means an empty block. Size limits are checked for a
 * directory's section and for the whole block.
 */
#include "services/prompts/DerozuRulesLoader.h"
#include "support/TestHome.h"

#include <QFile>

namespace {

class DerozuRulesLoaderTest : public TestHomeFixture {
protected:
    QString userRules() const { return testHome.home() + QStringLiteral("/.derozu/rules"); }
    QString project() const { return testHome.path(QStringLiteral("Projects/App")); }
};

TEST_F(DerozuRulesLoaderTest, NoRulesGiveNoBlock)
{
    EXPECT_TRUE(DerozuRulesLoader::promptBlock(std::nullopt).isEmpty());
    EXPECT_TRUE(DerozuRulesLoader::promptBlock(project()).isEmpty());
    EXPECT_FALSE(DerozuRulesLoader::projectRulesDirectory(QString()).has_value());
    // A rule of nothing but white space and a file with another extension both count as no rule,
    // so the block stays empty.
    ASSERT_TRUE(writeTestFile(userRules() + QStringLiteral("/blank.md"), " \n\n"));
    ASSERT_TRUE(writeTestFile(userRules() + QStringLiteral("/notes.txt"), "not a rule"));
    EXPECT_TRUE(DerozuRulesLoader::promptBlock(std::nullopt).isEmpty());
}

TEST_F(DerozuRulesLoaderTest, UserRulesBeforeProjectRulesInNameOrder)
{
    ASSERT_TRUE(writeTestFile(userRules() + QStringLiteral("/style.mdc"),
                              "---\ndescription: style\nglobs: *.swift\n---\nUse tabs.\n"));
    // Names are ordered by character code: 'Z' comes before 's', although style.mdc was written
    // first.
    ASSERT_TRUE(writeTestFile(userRules() + QStringLiteral("/Zeta.md"), "Upper case sorts first."));
    // Without a closing --- line nothing is taken as front matter, so the text is kept whole,
    // unlike style.mdc, which loses its header.
    ASSERT_TRUE(writeTestFile(project() + QStringLiteral("/.derozu/rules/open.md"), "--- \nunclosed front matter"));
    EXPECT_EQ(DerozuRulesLoader::promptBlock(project()).toStdString(),
              std::string("## DEROZU RULES (auto-loaded — obey unless user overrides in chat)\n"
                             "\n### User rules (~/.derozu/rules)\n"
                             "#### Zeta.md\nUpper case sorts first.\n"
                             "#### style.mdc\nUse tabs.\n\n"
                             "\n### Project rules (.derozu/rules)\n"
                             "#### open.md\n--- \nunclosed front matter\n\n"));
}

TEST_F(DerozuRulesLoaderTest, FilesAndBlockStayWithinTheirCaps)
{
    // Characters are user-perceived ones: each "é" written as e + combining accent is one.
    QByteArray longRule;
    // Gives 9000 perceived characters but 18000 UTF-16 units, so each file is over the 8000 kept
    // per file.
    for (int i = 0; i < 9000; ++i)
        longRule += "e\xCC\x81";
    ASSERT_TRUE(writeTestFile(userRules() + QStringLiteral("/a.md"), longRule));
    ASSERT_TRUE(writeTestFile(userRules() + QStringLiteral("/b.md"), longRule));
    ASSERT_TRUE(writeTestFile(userRules() + QStringLiteral("/c.md"), longRule));
    const QList<DerozuRulesLoader::Section> sections =
        DerozuRulesLoader::loadDirectory(userRules(), QStringLiteral("User"));
    ASSERT_EQ(sections.size(), 1);
    // Two pieces of 8000 characters plus their headings fit; the third would pass 24000.
    EXPECT_TRUE(sections.first().body.contains(QStringLiteral("#### b.md")));
    EXPECT_FALSE(sections.first().body.contains(QStringLiteral("#### c.md")));

    // c.md is still on disk but left out of the user section, which leaves room for this short
    // project rule.
    ASSERT_TRUE(writeTestFile(project() + QStringLiteral("/.derozu/rules/p.md"), "project rule"));
    const QString block = DerozuRulesLoader::promptBlock(project());
    EXPECT_TRUE(block.contains(QStringLiteral("### User rules")));
    EXPECT_TRUE(block.contains(QStringLiteral("### Project rules")));

    // A third user file now fits the section but not the block: the project section is left out.
    QFile::remove(userRules() + QStringLiteral("/c.md"));
    QByteArray fill;
    // Two cut files and this one come to 8000 + 8000 + 7840 = 23840 characters, leaving 160 of the
    // 24000 for the file headings.
    for (int i = 0; i < 7840; ++i)
        fill += 'x';
    ASSERT_TRUE(writeTestFile(userRules() + QStringLiteral("/c.md"), fill));
    const QString full = DerozuRulesLoader::promptBlock(project());
    EXPECT_TRUE(full.contains(QStringLiteral("#### c.md")));
    EXPECT_FALSE(full.contains(QStringLiteral("### Project rules")));
}

} // namespace
