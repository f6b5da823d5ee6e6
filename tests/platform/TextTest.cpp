/*
 * Checks text cutting by grapheme cluster, trimming, shell quoting and date conversion, all as
 * functions from input to result with no shared state. The cutting tests lean on each other:
 * prefix, suffix and the two drop functions must meet at the same cluster border and together give
 * back the whole text. The long texts are built so that a search looking at just a part of them
 * would miscount if it began or ended inside a cluster. Quoting is checked by a round trip, and
 * dates by comparing instants written in different forms.
 */
#include "platform/DateCodec.h"
#include "platform/Shell.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// "e" + combining acute, a family emoji (ZWJ sequence), a flag, CRLF.
const QString kMixed = QStringLiteral("e\u0301") + QString::fromUtf8("👨‍👩‍👧") +
                       QString::fromUtf8("🇫🇷") + QStringLiteral("\r\nab");

TEST(Text, CountsGraphemeClusters)
{
    // The six are the accented e, the family, the flag, the line break, a and b; in QChar units
    // the string is much longer.
    EXPECT_EQ(Text::length(kMixed), 6);
    EXPECT_EQ(Text::length(QString()), 0);
}

TEST(Text, PrefixAndSuffixKeepClustersWhole)
{
    EXPECT_EQ(Text::prefix(kMixed, 2), QStringLiteral("e\u0301") + QString::fromUtf8("👨‍👩‍👧"));
    EXPECT_EQ(Text::prefix(kMixed, 100), kMixed);
    EXPECT_EQ(Text::prefix(kMixed, 0), QString());
    // The line break counts as one cluster, so the last three are CRLF, a and b.
    EXPECT_EQ(Text::suffix(kMixed, 3), QStringLiteral("\r\nab"));
    EXPECT_EQ(Text::dropFirst(kMixed, 3), QStringLiteral("\r\nab"));
    EXPECT_EQ(Text::dropLast(kMixed, 3), Text::prefix(kMixed, 3));
}

TEST(Text, PrefixOfALongTextMatchesTheWholeTextsClusters)
{
    // A cluster far longer than the first window looked at, and flags whose pairs a
    // window may cut.
    const QString longCluster = QStringLiteral("e") + QString(300, QChar(0x0301));
    const QString text = QStringLiteral("a") + longCluster + kMixed.repeated(40) +
                         QString::fromUtf8("🇫🇷🇩🇪🇮🇹").repeated(30) + QStringLiteral("z");
    EXPECT_EQ(Text::prefix(text, 2), QStringLiteral("a") + longCluster);
    const qsizetype total = Text::length(text);
    // The total is 1 + 1 + 40 * 6 + 30 * 3 + 1 = 333. The counts 241 to 243 lie around the border
    // at 242, where the mixed part ends and the run of flags begins, and 331 ends one flag short
    // of the last.
    for (qsizetype count : QList<qsizetype>{1, 3, 7, 50, 241, 242, 243, 300, 331, total - 1, total}) {
        SCOPED_TRACE(count);
        // The same border is reached from both ends, so a cluster split or counted twice on one
        // side shows as a difference.
        EXPECT_EQ(Text::prefix(text, count), Text::dropLast(text, total - count));
        EXPECT_EQ(Text::prefix(text, count) + Text::dropFirst(text, count), text);
    }
}

TEST(Text, SuffixOfALongTextMatchesTheWholeTextsClusters)
{
    // The tail is found in a window at the end: flags, joined emoji, combining marks and
    // line breaks on either side of where a window may start must count as in the whole.
    const QString flags = QString::fromUtf8("🇫🇷🇩🇪🇮🇹");
    // Flags pair up from the start of their run. The last text has 2 + 1 + 70 * 6 = 423 flag
    // letters, so the lone one shifts each later pair and leaves the final letter single; pairing
    // from some point inside the run can come out differently.
    const QList<QString> texts{
        QStringLiteral("ab") + kMixed.repeated(60) + QStringLiteral("cd"),
        QStringLiteral("x") + flags.repeated(50) + QStringLiteral("\n") + flags.repeated(41) + QStringLiteral("ab"),
        QStringLiteral("log line\n").repeated(200) + QStringLiteral("e") + QString(90, QChar(0x0301)),
        QString::fromUtf8("漢字かな").repeated(100) + QStringLiteral("ab\r\ncd"),
        QString::fromUtf8("🇫🇷").repeated(1) + QString::fromUtf8("🇩").repeated(1) + flags.repeated(70),
    };
    for (const QString& text : texts) {
        const qsizetype total = Text::length(text);
        // total + 5 asks for more than there is: suffix must then give the whole text and dropLast
        // nothing.
        for (qsizetype count : QList<qsizetype>{1, 2, 5, 17, 64, 100, total - 1, total, total + 5}) {
            SCOPED_TRACE(count);
            // The expected tail is cut by a count from the front, so it does not rest on the
            // search from the end that is being tested.
            const QString expected = count >= total ? text : Text::dropFirst(text, total - count);
            EXPECT_EQ(Text::suffix(text, count), expected);
            EXPECT_EQ(Text::dropLast(text, count) + Text::suffix(text, count), text);
        }
    }
}

TEST(Text, TrimsUnicodeSpaceAndLineBreaks)
{
    EXPECT_EQ(Text::trimmed(QStringLiteral("\u00a0\t\n hi there \u2028\r\n")), QStringLiteral("hi there"));
    EXPECT_TRUE(Text::isBlank(QStringLiteral(" \n\t")));
    EXPECT_FALSE(Text::isBlank(QStringLiteral(" x ")));
}

TEST(Text, TrimsOnlyTheNamedSet)
{
    using Set = Text::CharacterSet;
    // The outermost characters are line breaks, so a set without them removes nothing, although
    // spaces and tabs lie right behind. Newlines takes the breaks and stops at the no-break space.
    const QString text = QStringLiteral("\n\u00a0\t x \t\u00a0\r\n");
    const struct {
        Set set;
        QString expected;
    } cases[] = {
        {Set::WhitespacesAndNewlines, QStringLiteral("x")},
        {Set::Whitespaces, text},
        {Set::Newlines, QStringLiteral("\u00a0\t x \t\u00a0")},
        {Set::SpacesAndTabs, text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::trimmed(text, c.set), c.expected) << int(c.set);
    // The tab at the end stays because the line break after it is outside the set and stops the
    // trimming there.
    EXPECT_EQ(Text::trimmed(QStringLiteral("\u00a0 x\t\n"), Set::Whitespaces), QStringLiteral("x\t\n"));
    // A no-break space belongs to Whitespaces but not to SpacesAndTabs, so only the plain space
    // after it goes.
    EXPECT_EQ(Text::trimmed(QStringLiteral(" \tx\u00a0 "), Set::SpacesAndTabs), QStringLiteral("x\u00a0"));
}

TEST(Shell, QuotesForPosixShells)
{
    EXPECT_EQ(Shell::quote(QStringLiteral("plain")), QStringLiteral("'plain'"));
    // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
    // added, and the quoting opened again.
    EXPECT_EQ(Shell::quote(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
    EXPECT_EQ(Shell::quote(QString()), QStringLiteral("''"));
}

TEST(Shell, UnquotesAWordAsTheShellPassesIt)
{
    for (const char* value : {"plain", "it's", "", "a 'b' \"c\" \\d $e"})
        EXPECT_EQ(Shell::unquote(Shell::quote(QString::fromUtf8(value))), QString::fromUtf8(value)) << value;
    // Within double quotes a backslash is dropped before a quote but kept before an n. Pieces that
    // touch form one word, and a quote left open runs to the end.
    const struct {
        const char* word;
        const char* value;
    } cases[] = {
        {"Bare", "Bare"},
        {"My\\ App", "My App"},
        {"\"Say \\\"Hi\\\" \\n\"", "Say \"Hi\" \\n"},
        {"Pre'Mid'\"Post\"", "PreMidPost"},
        {"'open", "open"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shell::unquote(QString::fromUtf8(c.word)), QString::fromUtf8(c.value)) << c.word;
}

TEST(DateCodec, ConvertsBetweenEpochs)
{
    const QDateTime date = DateCodec::fromUnixSeconds(978307200.5);
    // The reference epoch is 978307200 seconds after the Unix one, which leaves 0.5.
    EXPECT_DOUBLE_EQ(DateCodec::toReferenceSeconds(date), 0.5);
    EXPECT_EQ(DateCodec::fromReferenceSeconds(0.5), date);
    EXPECT_EQ(DateCodec::toIso8601(DateCodec::fromUnixSeconds(0)), QStringLiteral("1970-01-01T00:00:00Z"));
    EXPECT_EQ(DateCodec::fromIso8601(QStringLiteral("2001-01-01T01:00:00+01:00")),
              DateCodec::fromUnixSeconds(978307200));
    EXPECT_FALSE(DateCodec::fromIso8601(QStringLiteral("yesterday")).has_value());
}

TEST(DateCodec, ReadsIso8601FormsAndWritesWholeUtcSeconds)
{
    const QDateTime base = DateCodec::fromUnixSeconds(1'767'225'600); // 2026-01-01T00:00:00Z
    // Offsets are taken off to reach UTC: 02:30 at +02:30 is midnight, and 19:00:00.5 at -05:00 is
    // half a second past midnight of the next day.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {{"2026-01-01T00:00:00Z", base},
                 {"2026-01-01T00:00:00.250Z", base.addMSecs(250)},
                 {"2026-01-01T02:30:00+02:30", base},
                 {"2025-12-31T19:00:00.5-05:00", base.addMSecs(500)},
                 {"  2026-01-01T00:00:00Z\n", base}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        const std::optional<QDateTime> parsed = DateCodec::fromIso8601(QString::fromLatin1(entry.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, entry.expected);
        // QDateTime compares instants, so equality alone would also accept a result still carrying
        // its offset.
        EXPECT_EQ(parsed->timeSpec(), Qt::UTC);
    }
    // Milliseconds are cut off, not rounded: 999 ms stays in the same second. The one-hour offset
    // is turned back into UTC.
    EXPECT_EQ(DateCodec::toIso8601(base.addMSecs(999).toOffsetFromUtc(3600)),
              QStringLiteral("2026-01-01T00:00:00Z"));
    EXPECT_FALSE(DateCodec::fromIso8601(QString()).has_value());
    EXPECT_FALSE(DateCodec::fromIso8601(QStringLiteral("2026-13-01T00:00:00Z")).has_value());
}

TEST(DateCodec, NumbersOutOfRangeGiveNoDate)
{
    // Converting such a double to an integer is undefined in C++, so it has to be turned down
    // before the milliseconds are formed. 1e300 is finite and still far too large.
    EXPECT_FALSE(DateCodec::fromUnixSeconds(std::nan("")).isValid());
    EXPECT_FALSE(DateCodec::fromReferenceSeconds(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(DateCodec::fromUnixSeconds(1e300).isValid());
    // A negative count is a date before the epoch, here in 1969, and remains valid.
    EXPECT_TRUE(DateCodec::fromReferenceSeconds(-1e9).isValid());
}

} // namespace
