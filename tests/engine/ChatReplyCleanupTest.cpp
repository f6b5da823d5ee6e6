#include "services/engine/runs/ChatReplyCleanup.h"
#include "support/DeclaredTools.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const char* const kNotePattern
    = R"((?m)^\s*>\s*Note:.*(?:too large|8k|output tokens|follow-ups|additional modules).*\n?)";
const char* const kTokenPattern = R"((?m)^.*~?\s*8k\s+output\s+tokens.*\n?)";

QString regexReplace(const char* pattern, QString text)
{
    return text.replace(QRegularExpression(QString::fromUtf8(pattern)), QStringLiteral("\n"));
}

} // namespace

// The hand-written scans must find exactly what the two patterns find; on small ASCII
// texts a regular expression engine is the reference.
TEST(ChatReplyCleanupTest, NoteScansAgreeWithThePatterns)
{
    const char* const cases[] = {
        "Here is the code.\n> Note: this answer is limited to ~8k output tokens.\nDone.",
        "> Note: remember to save your work\nok",
        "a\n  \n> Note: too large for one reply\nb",
        "a\n\n>\n  Note: additional modules follow\nb",
        "text > Note: 8k inline is not at a line start\n",
        "> Note: follow-ups\n> Note: too large\n> Note: fine\n",
        "> note: 8k lower-case word\n",
        "Code\n(I am limited to ~8k output tokens per reply)\nMore",
        "x\n8k\noutput tokens here\ny",
        "x  \n  ~ 8k   output\ttokens\nz",
        "8koutput tokens\n8k output\n tokens and more\nend",
        "~8k output tokens",
        "nothing to see\n\n\n",
        "",
    };
    for (const char* raw : cases) {
        const QString text = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        EXPECT_EQ(ChatReplyCleanup::removeLimitNotes(text), regexReplace(kNotePattern, text));
        EXPECT_EQ(ChatReplyCleanup::removeTokenLimitLines(text), regexReplace(kTokenPattern, text));
    }
}

TEST(ChatReplyCleanupTest, CleanRemovesNotesThenCollapsesBlankLines)
{
    declareToolNames({"write_file"});
    const std::pair<const char*, const char*> cases[] = {
        {"Here you go.\n\n> Note: the full app is too large for one reply.\n\nStep two.",
         "Here you go.\n\nStep two."},
        {"A\n\n\n\n\nB\n\nC", "A\n\nB\n\nC"},
        {"  \n\nanswer\n(~8k output tokens max)\n", "answer"},
        {R"({"name": "write_file", "arguments": {"path": "a.txt", "content": "x"}})", ""},
        {"> Note: keep this one, it speaks of nothing else\nok", "> Note: keep this one, it speaks of nothing else\nok"},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(ChatReplyCleanup::clean(QString::fromUtf8(raw)), QString::fromUtf8(expected)) << raw;
}

TEST(ChatReplyCleanupTest, LongBlankStretchesAndLongLinesStayLinear)
{
    // Shapes that make a backtracking engine quadratic: long blank runs before a line
    // that almost matches, and a long line with many near-phrases.
    const QString blanks = QStringLiteral(" \n").repeated(200'000) + QStringLiteral("> Nope\n");
    const QString nearPhrases = QStringLiteral("8k output ").repeated(50'000) + QStringLiteral("\n");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ChatReplyCleanup::removeLimitNotes(blanks), blanks);
    EXPECT_EQ(ChatReplyCleanup::removeTokenLimitLines(blanks), blanks);
    EXPECT_EQ(ChatReplyCleanup::removeTokenLimitLines(nearPhrases), nearPhrases);
    EXPECT_EQ(ChatReplyCleanup::clean(blanks), QStringLiteral("> Nope"));
    EXPECT_LT(timer.elapsed(), 20'000);
}
