#include "services/tools/FuzzyPatch.h"

#include <gtest/gtest.h>

using FuzzyPatch::Match;

namespace {

QString matched(const QString& haystack, const Match& match)
{
    return haystack.mid(match.start, match.length());
}

} // namespace

TEST(FuzzyPatchTest, StrategiesInOrder)
{
    const QString file = QStringLiteral("func a() {\n    let x  = 1\n    return x\n}\n");
    const struct {
        QString needle;
        QString mode;
        double score;
        QString covered; // the file text the match replaces
    } cases[] = {
        {"let x  = 1", "exact", 1.0, "let x  = 1"},
        // Two blanks in the file against one in the old text; starting on the line's
        // first visible character, the range takes in its indentation.
        {"let x = 1", "normalized-whitespace", 0.95, "    let x  = 1"},
        {"x = 1", "normalized-whitespace", 0.95, "x  = 1"},
        // Lines without the file's indentation: the range starts at the line's start.
        {"let x  = 1\nreturn x", "normalized-whitespace", 0.95, "    let x  = 1\n    return x"},
        {"  func a() {\n\tlet x  =  1", "normalized-whitespace", 0.95, "func a() {\n    let x  = 1"},
    };
    for (const auto& c : cases) {
        const auto match = FuzzyPatch::findRange(file, c.needle);
        ASSERT_TRUE(match) << c.needle.toStdString();
        EXPECT_EQ(match->mode, c.mode) << c.needle.toStdString();
        EXPECT_DOUBLE_EQ(match->score, c.score);
        EXPECT_EQ(matched(file, *match), c.covered) << c.needle.toStdString();
    }
}

TEST(FuzzyPatchTest, NoMatchCases)
{
    const QString file = QStringLiteral("alpha\nbeta\n");
    EXPECT_FALSE(FuzzyPatch::findRange(file, QString()));             // occurs everywhere, yet never matches
    EXPECT_FALSE(FuzzyPatch::findRange(file, "alpha\nbeta\ngamma\ndelta")); // more lines than the file
    EXPECT_FALSE(FuzzyPatch::findRange(file, "something else entirely"));
    EXPECT_FALSE(FuzzyPatch::findRange(file, "   \n\t"));                // white space alone
}

TEST(FuzzyPatchTest, TrailingBlanksBeforeTheMatchDoNotShiftIt)
{
    const QString file = QStringLiteral("first line   \n  second   part\nthird");
    const auto match = FuzzyPatch::findRange(file, "second part\nthird");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->mode, "normalized-whitespace");
    EXPECT_EQ(matched(file, *match), "  second   part\nthird");
}

TEST(FuzzyPatchTest, OffsetMapping)
{
    const QString text = QStringLiteral("  ab  cd  \n\n   x");
    ASSERT_EQ(FuzzyPatch::normalize(text), "ab cd\n\nx");
    const struct {
        qsizetype offset;
        std::optional<qsizetype> position;
    } cases[] = {
        {0, 0},   // first visible character -> the line's start
        {2, 4},   // the blank run inside the line
        {3, 6},   // 'c'
        {5, 8},   // after the last visible character, before the trailing blanks
        {6, 11},  // the empty line
        {7, 12},  // last line's start, before its indentation
        {8, 16},  // the end
        {9, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FuzzyPatch::indexAtNormalizedOffset(c.offset, text), c.position) << c.offset;
    EXPECT_EQ(FuzzyPatch::indexAtNormalizedOffset(0, QString()), 0);
    EXPECT_EQ(FuzzyPatch::indexAtNormalizedOffset(1, QString()), std::nullopt);
}

TEST(FuzzyPatchTest, BlankLinesAndCrlfEndings)
{
    // A blank line with other blanks on it, and a file saved with CRLF endings.
    const QString file = QStringLiteral("if a {\n  \n  b()\n}\n");
    const auto match = FuzzyPatch::findRange(file, "if a {\n\t\n\tb()");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->mode, "normalized-whitespace");
    EXPECT_EQ(matched(file, *match), "if a {\n  \n  b()");

    const QString crlf = QStringLiteral("one\r\n  two\r\nthree\r\n");
    const auto crlfMatch = FuzzyPatch::findRange(crlf, "one\ntwo");
    ASSERT_TRUE(crlfMatch);
    EXPECT_EQ(matched(crlf, *crlfMatch), "one\r\n  two");
}

TEST(FuzzyPatchTest, LineBlockRangeDirect)
{
    const QString file = QStringLiteral("x\n  a\n\n  b\ny");
    const auto range = FuzzyPatch::lineBlockRange(file, "a\n   \nb");
    ASSERT_TRUE(range);
    EXPECT_EQ(file.mid(range->start, range->end - range->start), "  a\n\n  b");
    // An empty needle line matches only an empty or blank line.
    EXPECT_FALSE(FuzzyPatch::lineBlockRange(file, "a\nb"));
    // Repeated prefixes: the first complete run is found.
    const QString repeated = QStringLiteral("a\na\na\nb");
    const auto run = FuzzyPatch::lineBlockRange(repeated, "a\na\nb");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->start, 2);
}

TEST(FuzzyPatchTest, FuzzyLines)
{
    const QString file = QStringLiteral("header\nlet value = compute(1)\nprint(value + 10)\nreturn value * 2\nfooter");
    // One letter differs in the middle line.
    const auto match = FuzzyPatch::findRange(file, "let value = compute(1)\nprint(valve + 10)\nreturn value * 2");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->mode, "fuzzy-lines");
    EXPECT_NEAR(match->score, (1.0 + (1.0 - 1.0 / 17) + 1.0) / 3, 1e-12);
    EXPECT_EQ(matched(file, *match), "let value = compute(1)\nprint(value + 10)\nreturn value * 2");
}

TEST(FuzzyPatchTest, FuzzyThresholdAndTies)
{
    // 7 edits over 25 characters: exactly 0.72, accepted.
    const QString line = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    const QString sevenOff = QStringLiteral("abcdefghijklmnopqrSTUVWXY");
    const auto atThreshold = FuzzyPatch::looseLineBlockRange(line, sevenOff, 0.72);
    ASSERT_TRUE(atThreshold);
    EXPECT_NEAR(atThreshold->score, 0.72, 1e-12);
    EXPECT_FALSE(FuzzyPatch::looseLineBlockRange(line, QStringLiteral("abcdefghijklmnopqRSTUVWXY"), 0.72));

    // Two equally good windows: the earlier one.
    const QString twice = QStringLiteral("zero\nhello world\none\nhello world\n");
    const auto tie = FuzzyPatch::looseLineBlockRange(twice, "hello wurld", 0.72);
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->start, 5);

    // An empty needle line scores 0 against a non-empty file line.
    EXPECT_FALSE(FuzzyPatch::looseLineBlockRange("abc\ndef", "abc\n", 0.72));
}

TEST(FuzzyPatchTest, Levenshtein)
{
    EXPECT_EQ(FuzzyPatch::levenshtein("", ""), 0);
    EXPECT_EQ(FuzzyPatch::levenshtein("abc", ""), 3);
    EXPECT_EQ(FuzzyPatch::levenshtein("kitten", "sitting"), 3);
    // Characters, not UTF-16 units: one emoji for another is one substitution.
    EXPECT_EQ(FuzzyPatch::levenshtein(QStringLiteral("a😀"), QStringLiteral("a😁")), 1);
}

TEST(FuzzyPatchTest, LargeInputsStayBounded)
{
    // Thousands of long, nearly equal lines: the fuzzy pass gives up at its budget
    // instead of running for minutes; the cheaper passes still answer.
    QString file;
    for (int i = 0; i < 4000; ++i)
        file += QString(200, QChar(u'a' + i % 3)) + u'\n';
    QString needle;
    for (int i = 0; i < 40; ++i)
        needle += QString(199, u'q') + u'\n';
    EXPECT_FALSE(FuzzyPatch::findRange(file, needle));
    const auto normalized = FuzzyPatch::findRange(file, QString(200, u'b') + QStringLiteral("  \n") + QString(200, u'c'));
    ASSERT_TRUE(normalized);
    EXPECT_EQ(normalized->mode, "normalized-whitespace");
}
