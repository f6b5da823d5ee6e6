/*
 * Holds AnchoredPattern to the answers of QRegularExpression: one table of patterns, texts and
 * offsets goes through both, and the results are compared group by group. The remaining tests
 * cover broken patterns, offsets outside the text, text lying in foreign memory, and copies
 * matched from several threads. Offsets and captures count UTF-16 code units throughout.
 */
#include "services/foundation/AnchoredPattern.h"

#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

// An AnchoredPattern must answer as an anchored QRegularExpression match of the same
// pattern does (the masking rules were written and tested against that), only without
// the JIT.

namespace {

struct Case {
    const char16_t* pattern;
    const char16_t* text;
    // Where the match must begin, in UTF-16 code units. In the row with U+1F600 the emoji fills
    // units 1 and 2, so the match from 1 ends at 4.
    qsizetype at;
};

// The first two rows share one text: from 3 the keyword matches and "secret" spans 14 to 21, while
// from 2, the blank before it, there must be no match although one begins a unit later. In "xac"
// group 1 takes no part and reports -1, while group 2 spans 2 to 3.
const Case kCases[] = {
    {u"(?i)password\\s*+[:=]\\s*+(?<secret>\\S++)", u"my PassWord = hunter2 ok", 3},
    {u"(?i)password\\s*+[:=]\\s*+(?<secret>\\S++)", u"my PassWord = hunter2 ok", 2},   // not anchored on the keyword
    {u"(?i)password\\s*+[:=]\\s*+(?<secret>\\S++)", u"password", 0},                    // too short
    {u"-p(?<secret>\"[^\"]++\"|\\S++)", u"mysql -p\"s e\" db", 6},
    {u"(?:-u|--user)[ =]*+(?|'[^':]*+:([^']++)'|[^\\s:]*+:(\\S++))", u"curl -u 'bob:pw' x", 5}, // branch reset
    {u"(?:-u|--user)[ =]*+(?|'[^':]*+:([^']++)'|[^\\s:]*+:(\\S++))", u"curl --user bob:pw", 5},
    {u"a(b)?(c)", u"xac", 1},                                                             // a group that took no part
    {u"(?i)stra(?:ss|\\x{DF})e", u"die STRAßE und", 4},                                   // non-ASCII, caseless
    {u"[^\\p{White_Space}]++", u"héllo\u2003wörld", 0},                                   // Unicode properties
    {u"\\w++", u"héllo", 0},                                                              // \w is ASCII, as in Qt's default
    {u"x*", u"abc", 3},                                                                   // an empty match at the end
    {u"\\x{1F600}.", u"a\U0001F600b", 1},                                                 // a surrogate pair
    {u"$", u"abc", 3},
};

TEST(AnchoredPattern, AnswersAsAnAnchoredQRegularExpressionMatch)
{
    for (const Case& c : kCases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(pattern.toStdString() + " at " + std::to_string(c.at) + " of " + text.toStdString());
        const QRegularExpression reference(pattern);
        ASSERT_TRUE(reference.isValid());
        // Without the anchor option the reference would search forward, and the second row would
        // count as a match at 3.
        const QRegularExpressionMatch expected
            = reference.match(text, c.at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        const AnchoredPattern anchored(pattern);
        ASSERT_TRUE(anchored.isValid()) << anchored.errorString().toStdString();
        const AnchoredPattern::Match got = anchored.matchAt(text, c.at);
        ASSERT_EQ(got.hasMatch(), expected.hasMatch());
        // Goes one past the last group, and runs after a failed match too, so the answer for a
        // group that does not exist (start and end -1, length 0) is compared as well.
        for (int group = 0; group <= reference.captureCount() + 1; ++group) {
            EXPECT_EQ(got.capturedStart(group), expected.capturedStart(group)) << "group " << group;
            EXPECT_EQ(got.capturedEnd(group), expected.capturedEnd(group)) << "group " << group;
            EXPECT_EQ(got.capturedLength(group), expected.capturedLength(group)) << "group " << group;
        }
        // The list holds each name at its group's number, so its index is the group index; a
        // pattern without "secret" gives -1 on both sides.
        EXPECT_EQ(anchored.groupIndex(QStringLiteral("secret")),
                  int(reference.namedCaptureGroups().indexOf(QStringLiteral("secret"))));
    }
}

TEST(AnchoredPattern, BadPatternsAndPlacesMatchNothing)
{
    const AnchoredPattern broken(QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.errorString().isEmpty());
    // The text equals the pattern character by character, so a fallback to literal comparison
    // would be noticed.
    EXPECT_FALSE(broken.matchAt(QStringLiteral("(unclosed"), 0).hasMatch());
    EXPECT_EQ(broken.groupIndex(QStringLiteral("secret")), -1);

    EXPECT_FALSE(AnchoredPattern().isValid());
    EXPECT_FALSE(AnchoredPattern().matchAt(QStringLiteral("x"), 0).hasMatch());

    // This pattern also matches nothing at all, so it would succeed at 3, the end of "abc"; 4 and
    // -1 must fail for the offset alone.
    const AnchoredPattern any(QStringLiteral(".*"));
    EXPECT_FALSE(any.matchAt(QStringLiteral("abc"), 4).hasMatch());
    EXPECT_FALSE(any.matchAt(QStringLiteral("abc"), -1).hasMatch());
    EXPECT_EQ(any.groupIndex(QString()), -1);
    EXPECT_EQ(any.matchAt(QStringLiteral("abc"), 0).capturedStart(1), -1);
}

// Matching reads the text in place: a string over someone else's characters (a literal,
// raw data) is never copied into, which threads matching one text at once would race on.
TEST(AnchoredPattern, MatchingLeavesARawTextWhereItIs)
{
    // The raw string does not own its characters, so the array has to outlive it.
    static const char16_t characters[] = {u't', u'o', u'k', u'e', u'n', u'=', u'a', u'b', u'c', u'!'};
    const QString raw = QString::fromRawData(reinterpret_cast<const QChar*>(characters), 9); // no zero after it
    const AnchoredPattern pattern(QStringLiteral("token=(?<secret>[a-z]+)"));
    const AnchoredPattern::Match m = pattern.matchAt(raw, 0);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.capturedEnd(pattern.groupIndex(QStringLiteral("secret"))), 9);
    // constData() does not detach, so asking for the address cannot itself cause the copy being
    // looked for.
    EXPECT_EQ(raw.constData(), reinterpret_cast<const QChar*>(characters));
}

TEST(AnchoredPattern, CopiesShareOnePatternAcrossThreads)
{
    const AnchoredPattern original(QStringLiteral("(?i)token=(?<secret>[a-z0-9]++)"));
    const AnchoredPattern copy = original;
    const QString text = QStringLiteral("TOKEN=abc123 rest");
    std::vector<std::thread> threads;
    std::atomic<int> right{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Odd threads use the copy and even ones the original, so both are matched at the same
            // time.
            const AnchoredPattern& mine = t % 2 ? copy : original;
            for (int i = 0; i < 200; ++i) {
                const AnchoredPattern::Match m = mine.matchAt(text, 0);
                // "TOKEN=" fills 0 to 6 and "abc123" 6 to 12; from 1 the text reads "OKEN=", which
                // must fail.
                if (m.hasMatch() && m.capturedStart(1) == 6 && m.capturedEnd(1) == 12 && !mine.matchAt(text, 1).hasMatch())
                    ++right;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // All threads are joined by now, so the count is final; one wrong answer in any round leaves
    // it below 1600.
    EXPECT_EQ(right.load(), 8 * 200);
}

} // namespace
