/*
 * Pins down which characters of a source line are coloured as comment, keyword or string. The
 * highlighter returns a text with a list of runs; the helper spells these out as one letter per
 * character, so the expected strings can be compared directly. Two further tests look at the runs
 * themselves, and the last at the set of highlighted line numbers.
 */
#include "services/workspace/SyntaxHighlighter.h"

#include <gtest/gtest.h>

namespace {

using SyntaxHighlighter::Token;

// One letter per character: '.' base, 'c' comment, 'k' keyword, 's' string.
QString classes(const QString& line, SyntaxLanguage language)
{
    const SyntaxHighlighter::AttributedLine coloured = SyntaxHighlighter::attributedLine(line, language);
    QString letters;
    // Walks over the returned text, not the input, because the two differ for an empty line.
    for (qsizetype i = 0; i < coloured.text.size(); ++i) {
        // There is no default branch: a new Token would add no letter and leave the string too
        // short until it gets a case here.
        switch (coloured.tokenAt(i)) {
        case Token::base:
            letters += u'.';
            break;
        case Token::comment:
            letters += u'c';
            break;
        case Token::keyword:
            letters += u'k';
            break;
        case Token::string:
            letters += u's';
            break;
        }
    }
    return letters;
}

TEST(SyntaxHighlighter, ColoursLinesByLanguage)
{
    // Keywords are found inside longer words. "classify" is "class" plus "if" with a base "y", and
    // "print" ends in "int", giving "..kkk". Quotes pair from the left: the last line has them at
    // positions 0, 3 and 6, so 0 to 3 is a string and the one at 6, left without a partner, stays
    // base.
    const struct {
        SyntaxLanguage language;
        const char* line;
        // Needs one letter for each character of the line; a tab counts as one.
        const char* expected;
    } cases[] = {
        // Whole-line comments, in every language, after spaces or tabs.
        {SyntaxLanguage::swift, "    // note", "ccccccccccc"},
        {SyntaxLanguage::python, "\t# note", "ccccccc"},
        {SyntaxLanguage::swift, "#if DEBUG", "ccccccccc"},
        {SyntaxLanguage::markdown, "# Title", "ccccccc"},
        {SyntaxLanguage::cpp, "#include \"a.h\"", "cccccccccccccc"},
        {SyntaxLanguage::plain, "// x", "cccc"},
        // A hash after code is no comment.
        {SyntaxLanguage::python, "x = 1 # no", ".........."},
        // Keywords wherever their letters occur.
        {SyntaxLanguage::python, "classify", "kkkkkkk."},
        {SyntaxLanguage::python, "elif", "kkkk"},
        {SyntaxLanguage::swift, "notify", "...kk."},
        {SyntaxLanguage::cpp, "print", "..kkk"},
        {SyntaxLanguage::shell, "echo done", "kkkk.kkkk"},
        {SyntaxLanguage::arduino, "Serial.begin", "kkkkkk......"},
        {SyntaxLanguage::html, "<div>", ".kkk."},
        // Languages without keywords colour only comments and strings.
        {SyntaxLanguage::javascript, "if (x) return \"y\"", "..............sss"},
        {SyntaxLanguage::css, "body { }", "........"},
        {SyntaxLanguage::json, "{\"if\": true}", ".ssss......."},
        {SyntaxLanguage::yaml, "class: if", "........."},
        // Strings over keywords; quotes pair in order, a backslash escapes nothing.
        {SyntaxLanguage::swift, "let x = \"if\"", "kkk.....ssss"},
        {SyntaxLanguage::plain, "f(\"a\", \"b\")", "..sss..sss."},
        {SyntaxLanguage::plain, "say \"hi", "......."},
        {SyntaxLanguage::plain, "\"a\\\" b\"", "ssss..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classes(QString::fromUtf8(c.line), c.language), QString::fromLatin1(c.expected))
            << c.line << " as " << label(c.language).toStdString();
}

TEST(SyntaxHighlighter, AnEmptyLineIsOneBaseSpace)
{
    // The text itself becomes one space, so the single run of length 1 stays within it.
    const SyntaxHighlighter::AttributedLine line = SyntaxHighlighter::attributedLine(QString(), SyntaxLanguage::swift);
    EXPECT_EQ(line.text, " ");
    ASSERT_EQ(line.runs.size(), 1);
    EXPECT_EQ(line.runs.first(), (SyntaxHighlighter::Run{0, 1, Token::base}));
}

TEST(SyntaxHighlighter, RunsCoverTheLineAndMergeNeighbours)
{
    const SyntaxHighlighter::AttributedLine line =
        SyntaxHighlighter::attributedLine(QStringLiteral("if if x"), SyntaxLanguage::swift);
    // Each run is start, length and token, and each begins where the last one ended: 2 + 1 + 2 + 2
    // covers all 7 characters. The space at 5 and the "x" at 6 are both base and share one run,
    // while the space at 2 keeps the two keywords apart.
    const QList<SyntaxHighlighter::Run> expected{{0, 2, Token::keyword}, {2, 1, Token::base},
                                                 {3, 2, Token::keyword}, {5, 2, Token::base}};
    EXPECT_EQ(line.runs, expected);
}

TEST(SyntaxHighlighter, HighlightedLines)
{
    EXPECT_TRUE(SyntaxHighlighter::isHighlighted(3, {3}));
    EXPECT_FALSE(SyntaxHighlighter::isHighlighted(2, {3}));
    // An empty set highlights nothing; it does not stand for all lines.
    EXPECT_FALSE(SyntaxHighlighter::isHighlighted(1, {}));
}

} // namespace
