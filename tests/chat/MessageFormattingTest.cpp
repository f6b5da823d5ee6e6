/*
 * Pins down how a chat reply is cut into prose and code segments, how tool call JSON is taken out
 * of it, and how paths and non-empty lines are read from text. Two tables drive parameterized
 * suites, one test per row. The stripping tests first declare a fixed list of tool names, since a
 * call counts when the shared registry accepts its name. A slow, literal second implementation of
 * the stripping rules acts as the oracle for random texts and one large text, and a timed test
 * guards against scans that grow quadratically.
 */
#include "services/chat/MessageFormatting.h"
#include "services/tools/ToolRegistry.h"
#include "support/DeclaredTools.h"

#include "platform/Text.h"
#include "services/tools/ToolCallParsing.h"

#include <QtConcurrent/QtConcurrent>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>

namespace {

using MessageFormatting::Segment;

// A segment as a table row states it. The id is left out because it is generated anew for each
// segment and can't be compared with a fixed value.
struct Expected {
    bool isCode;
    QString language;
    QString content;
};

// Sets an empty language, so the table also checks that prose segments carry none.
Expected prose(const QString& content)
{
    return {false, {}, content};
}

Expected code(const QString& language, const QString& content)
{
    return {true, language, content};
}

struct SegmentCase {
    const char* name;
    QString text;
    QList<Expected> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const SegmentCase& c, std::ostream* os)
{
    *os << c.name;
}

class SegmentsTable : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentsTable, CutsTheTextAtItsFences)
{
    const SegmentCase& c = GetParam();
    const QList<Segment> segments = MessageFormatting::segments(c.text);
    // Ends the test on a mismatch, because the loop indexes both lists with the same i and would
    // run past the shorter one.
    ASSERT_EQ(segments.size(), c.expected.size());
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // Adds the segment's index to failure messages, which would otherwise look alike for each
        // round of the loop.
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].isCode, c.expected[i].isCode);
        EXPECT_EQ(segments[i].language, c.expected[i].language);
        EXPECT_EQ(segments[i].content, c.expected[i].content);
    }
}

// The rows fix different trimming for different places. Without a fence the text is trimmed at
// both ends, unless that would leave nothing: three spaces come back whole. Prose before a fence
// loses its outer line breaks but keeps its spaces; prose after the last fence loses both, so "
// end \n" gives "end". A closed block loses its outer line breaks, an unterminated one keeps those
// at its end. A word after a fence is a language only if a line feed follows: "```swift" alone
// gives code "swift". Row names become test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, SegmentsTable,
    ::testing::Values(
        SegmentCase{"Empty", "", {}},
        SegmentCase{"SpacesOnlyKeptWhole", "   ", {prose("   ")}},
        SegmentCase{"LineBreaksOnlyKeptWhole", "\n\n", {prose("\n\n")}},
        SegmentCase{"NoFenceTrimmed", "  \nHello *world*\n  ", {prose("Hello *world*")}},
        SegmentCase{"ProseCodeProse",
                    "Intro\n```swift\nlet x = 1\n```\nOutro",
                    {prose("Intro"), code("swift", "let x = 1"), prose("Outro")}},
        SegmentCase{"ProseBeforeKeepsSpacesLosesLineBreaks",
                    "\n  Intro  \n\n```py\ncode\n```\n\n  between  \n```\nx\n```\n  end \n",
                    {prose("  Intro  "), code("py", "code"), prose("  between  "), code("", "x"),
                     prose("end")}},
        SegmentCase{"BlankLinesBetweenBlocksGiveNoSegment",
                    "```a\n1\n```\n\n \n```b\n2\n```",
                    {code("a", "1"), code("b", "2")}},
        SegmentCase{"FencesInsideOneLine",
                    "word ```x``` word2",
                    {prose("word "), code("", "x"), prose("word2")}},
        SegmentCase{"LanguageTrimmedOfSpacesAndTabs",
                    "```  swift \t\ncode\n```",
                    {code("swift", "code")}},
        SegmentCase{"IndentationKept",
                    "```py\n\n    indented\n      more\n\n```",
                    {code("py", "    indented\n      more")}},
        SegmentCase{"FenceAtEndWithLanguageOnly",
                    "text ```swift",
                    {prose("text "), code("", "swift")}},
        SegmentCase{"UnterminatedFenceKeepsRemainderOnce",
                    "Start\n```js\nline1\n\nline2\n",
                    {prose("Start"), code("js", "line1\n\nline2\n")}},
        SegmentCase{"UnterminatedAfterClosedBlock",
                    "```a\n1\n```\nmid\n```b\n2  \n\n",
                    {code("a", "1"), prose("mid"), code("b", "2  \n\n")}},
        SegmentCase{"EmptyBlock", "```\n```", {code("", "")}},
        SegmentCase{"BareFence", "```", {code("", "")}},
        // "\r\n" is one character and no line feed: the fence line never ends, so the
        // language stays empty and the fence's own line becomes code.
        SegmentCase{"CarriageReturnLineEnds",
                    "```swift\r\nlet x\r\n```",
                    {code("", "swift\r\nlet x")}},
        SegmentCase{"CarriageReturnProseTrimmed",
                    "Hi\r\n```\r\ncode\r\n```\r\nBye",
                    {prose("Hi"), code("", "code"), prose("Bye")}},
        SegmentCase{"FirstLoneLineFeedEndsTheLanguage",
                    "```swift\r\nlet a\nlet b\n```",
                    {code("swift\r\nlet a", "let b")}}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

// Segments with equal content are still different segments: cutting the same text again must not
// bring back an earlier id.
TEST(MessageFormatting, SegmentsGetNewIdsEveryTime)
{
    const QString text = "a\n```\nb\n```\nc";
    QSet<QUuid> ids;
    for (int round = 0; round < 2; ++round) {
        for (const Segment& segment : MessageFormatting::segments(text)) {
            ids.insert(segment.id);
            // Version and variant together mark a random UUID, which rules out ids derived from
            // the content or from a counter.
            EXPECT_EQ(segment.id.version(), QUuid::Random);
            EXPECT_EQ(segment.id.variant(), QUuid::DCE);
        }
    }
    // Ids made on another thread differ too.
    const QList<Segment> elsewhere = QtConcurrent::run([&] { return MessageFormatting::segments(text); }).result();
    for (const Segment& segment : elsewhere)
        ids.insert(segment.id);
    // The text gives three segments (prose, code, prose) and is cut twice here and once on a pool
    // thread: 3 * 3 = 9. A set drops duplicates, so a repeated id would make the count smaller.
    EXPECT_EQ(ids.size(), 9);
    // A null id would be one distinct value and could hide in the count, so it is ruled out
    // separately.
    EXPECT_FALSE(ids.contains(QUuid()));
}

struct StripCase {
    const char* name;
    QString text;
    QString expected;
};

void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << c.name;
}

// The names the cases call: only a call of a declared tool is stripped.
const QStringList kStripToolNames{"read_file", "list_files", "run", "x", "create_project", "a", "b", "a b", "c", "my tool"};

class StripTable : public ::testing::TestWithParam<StripCase> {
protected:
    // Runs again before each row, so a row started alone through a test filter sees the same
    // declared names as in a full run.
    void SetUp() override { declareToolNames(kStripToolNames); }
};

TEST_P(StripTable, RemovesToolCallJson)
{
    EXPECT_EQ(MessageFormatting::stripToolJSON(GetParam().text), GetParam().expected);
}

// Two stages explain the odd results. First the exact text "name":"X", without spaces, is removed
// for each declared call; then whole lines are dropped. A call written with a space after the
// colon escapes the first stage and loses its line in the second. In the nested row,
// {"name":"create_project","arguments":{"name":"Foo"}} becomes {,"arguments":{"name":"Foo"}},
// which still shows both keys, so the line goes too. In the joining row, taking out the pair of
// "a" closes the gap to "name":"b", which the removal for the later call "b" then finds, leaving "
// tail".
INSTANTIATE_TEST_SUITE_P(
    Replies, StripTable,
    ::testing::Values(
        StripCase{"NoToolJsonOnlyTrimmed", "  \n Hello\n  world  \n\n", "Hello\n  world"},
        StripCase{"CallOnItsOwnLine",
                  "Let me check.\n  {\"name\": \"read_file\", \"arguments\": {\"path\": \"a.txt\"}}\nDone.",
                  "Let me check.\nDone."},
        StripCase{"OnlyToolJson", "{\"name\": \"list_files\", \"arguments\": {}}\n", ""},
        // Prose that merely names the keys is no call.
        StripCase{"ProseMentioningBothKeysStays",
                  "Write \"name\": and \"arguments\": in the object\nok",
                  "Write \"name\": and \"arguments\": in the object\nok"},
        // JSON that names no tool is the model's answer, whatever its keys.
        StripCase{"RecordWithAnUndeclaredNameStays",
                  "{\"name\": \"Science Fair\", \"arguments\": {\"room\": 4}}\n{\"name\":\"my-app\",\"version\":\"1.0.0\"}",
                  "{\"name\": \"Science Fair\", \"arguments\": {\"room\": 4}}\n{\"name\":\"my-app\",\"version\":\"1.0.0\"}"},
        StripCase{"ProseMentioningOneKeyStays",
                  "Use \"name\": to name it\nok",
                  "Use \"name\": to name it\nok"},
        // The name pair goes first; what is left is no longer a call and lacks "name":.
        StripCase{"CompactCallLosesNamePairFirst",
                  "{\"name\":\"list_files\",\"arguments\":{}}",
                  "{,\"arguments\":{}}"},
        StripCase{"CompactCallWithNestedNameRemoved",
                  "Creating.\n{\"name\":\"create_project\",\"arguments\":{\"name\":\"Foo\"}}",
                  "Creating."},
        StripCase{"CallInsideProseLineDropsTheLine",
                  "I'll run {\"name\": \"run\", \"arguments\": {\"cmd\": \"ls\"}} now\nnext",
                  "next"},
        // Without spaces the name pair is removed first, and the rest of the line no
        // longer holds both keys, so it stays.
        StripCase{"CompactCallInsideProseLeavesItsRest",
                  "See {\"name\":\"run\",\"arguments\":{\"cmd\":\"ls\"}} above\nnext",
                  "See {,\"arguments\":{\"cmd\":\"ls\"}} above\nnext"},
        StripCase{"FencedCallLeavesTheFences",
                  "Running:\n```json\n{\"name\": \"run\", \"arguments\": {\"cmd\": \"ls\"}}\n```\nok",
                  "Running:\n```json\n```\nok"},
        StripCase{"CarriageReturnLineEndsKept",
                  "a\r\n{\"name\": \"x\", \"arguments\": {}}\r\nb\r\n",
                  "a\r\nb"},
        // Pairs that touch other text, or names that could join text into a new pair, are
        // removed one call after another, as the rules say.
        StripCase{"PairAfterAWordIsRemovedToo",
                  "x\"name\":\"run\" {\"name\": \"run\", \"arguments\": {}}\nok",
                  "ok"},
        StripCase{"RemovalJoinsANewPairForALaterCall",
                  "{\"name\":\"a\"}\n\"na\"name\":\"a\"me\":\"b\" tail\n{\"name\":\"b\"}",
                  "{}\n tail\n{}"},
        StripCase{"NameWithASpace",
                  "{\"name\":\"my tool\",\"arguments\":{}} and \"name\":\"my tool\"\nok",
                  "{,\"arguments\":{}} and \nok"},
        StripCase{"ObjectThatIsNoCallStays",
                  "{\"title\": \"x\"}\nend",
                  "{\"title\": \"x\"}\nend"}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

// The calls of declared tools in `text`.
QList<ToolExecutor::ParsedToolCall> declaredCallsIn(const QString& text)
{
    // The registry is asked while parsing, so the tool names have to be declared before this
    // function is used.
    QList<ToolExecutor::ParsedToolCall> calls
        = ToolExecutor::parseAllToolCalls(text, [](const QString& name) { return ToolRegistry::shared().accepts(name); });
    // A call without a name would produce the pair "name":"" and make the caller remove text that
    // names no tool.
    calls.removeIf([](const ToolExecutor::ParsedToolCall& call) { return call.name.isEmpty(); });
    return calls;
}

// Removing each declared call's pair in turn, then filtering the lines, read literally:
// a line goes when it starts with "{" and holds a declared call, or, in a text that
// holds one, when it names both keys.
QString strippedLiterally(const QString& text)
{
    QString stripped = text;
    // Taken from the untouched text, before the first removal, and then worked through in that
    // order. Looking for calls again after each removal would give other results, since a removal
    // can break a call apart.
    const auto calls = declaredCallsIn(text);
    for (const auto& call : calls)
        stripped.remove("\"name\":\"" + call.name + "\"");
    QStringList kept;
    // Splits at line feeds alone, so a carriage return stays at the end of its line and comes back
    // unchanged when the lines are joined.
    for (const QString& line : stripped.split(u'\n')) {
        // The trimmed copy serves the two checks below; the line itself is kept with its
        // indentation.
        const QString t = Text::trimmed(line, Text::CharacterSet::Whitespaces);
        // Parses the line on its own, which catches calls whose text differs from the compact
        // pair, such as {"name": "list_files", "arguments": {}} with its spaces.
        if (t.startsWith(u'{') && !declaredCallsIn(t).isEmpty())
            continue;
        // Depends on the calls of the original text, not of this line. That is why prose that
        // quotes both keys survives in a reply without calls but is dropped from a reply that has
        // one.
        if (!calls.isEmpty() && t.contains("\"name\":") && t.contains("\"arguments\":"))
            continue;
        kept.append(line);
    }
    return Text::trimmed(kept.join(u'\n'));
}

// Compares both implementations on random texts, to reach combinations of broken and touching
// calls that the table doesn't list.
TEST(MessageFormatting, StrippingAgreesWithRemovingEachPairInTurn)
{
    // This test doesn't use the fixture, so it has to declare the names itself.
    declareToolNames(kStripToolNames);
    // The pieces are whole calls, bare pairs and fragments that join up. For example "\"", "na", a
    // pair and "me\":\"a\"" in a row form a new pair once the inner one is taken out.
    const QStringList pieces{
        "{", "}", "\"", "\"name\":\"", "\"name\":\"a\"", "\"name\":\"a b\"", "na", "me\":\"a\"", "a",
        "\"arguments\":{}", ",", " ", "\n", "x", "[", "{\"name\":\"a\",\"arguments\":{}}",
        "{\"name\":\"b\"}", "{\"name\":\"a b\"}", "\"name\":\"b\"",
        // A key written with escapes, a lone backslash, spaces and line ends of other kinds.
        "{\"na\\u006de\":\"c\"}", "\\", "\"name\"", "\"name\": \"a\"", "\t", "\r", "\r\n",
    };
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // The upper bound is exclusive, so a text has 1 to 23 pieces.
        const int count = random.bounded(1, 24);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        // Stops at the first disagreement and prints its text, instead of reporting thousands of
        // rounds.
        ASSERT_EQ(MessageFormatting::stripToolJSON(text), strippedLiterally(text)) << text.toStdString();
    }
}

// Texts that once made a search run to the end once per fence, brace or call. The bound
// is far above a linear pass in a debug build and far below a quadratic one.
TEST(MessageFormatting, AdversarialTextsFinish)
{
    const qsizetype size = 1024 * 1024;
    QString manyCalls;
    // One round adds roughly 940 characters, so about 1,100 calls with different names are needed
    // to reach the size.
    for (int i = 0; manyCalls.size() < size; ++i)
        manyCalls += QStringLiteral("ok\n{\"name\":\"tool%1\",\"arguments\":{\"c\":\"%2\"}}\n")
                         .arg(i)
                         .arg(QString(900, u'x'));
    // The repeat counts divide the size by the length of the repeated piece, 6 for "```x\r\n" and
    // 3 for a fence, so the texts are about equally long.
    const struct {
        const char* label;
        QString text;
    } cases[]{
        {"all braces", QString(size, u'{')},
        {"fences with carriage returns", QString("```x\r\n").repeated(size / 6)},
        {"fences without line ends", QString("```").repeated(size / 3)},
        {"many calls with distinct names", manyCalls},
    };
    for (const auto& c : cases) {
        // One clock covers stripping, segmenting and line splitting together; the limit below is
        // in milliseconds.
        QElapsedTimer timer;
        timer.start();
        const QString stripped = MessageFormatting::stripToolJSON(c.text);
        const auto segments = MessageFormatting::segments(c.text);
        (void)MessageFormatting::nonEmptyLines(c.text);
        EXPECT_LT(timer.elapsed(), 30000) << c.label;
        EXPECT_FALSE(segments.isEmpty()) << c.label;
        // The oracle runs after the clock has been read, so its own cost doesn't count against the
        // limit.
        if (c.text == manyCalls) {
            EXPECT_EQ(stripped, strippedLiterally(manyCalls));
        }
    }
}

// Surrounding spaces and tabs are cut first. What is left counts as a path if it has a slash or a
// dot, which lets "src/Makefile" through and turns away a bare word like "swift".
TEST(MessageFormatting, InferPathTakesTextsWithSlashOrDot)
{
    EXPECT_EQ(MessageFormatting::inferPath(" Sources/App.swift\t"), QString("Sources/App.swift"));
    EXPECT_EQ(MessageFormatting::inferPath("main.py"), QString("main.py"));
    EXPECT_EQ(MessageFormatting::inferPath("src/Makefile"), QString("src/Makefile"));
    EXPECT_EQ(MessageFormatting::inferPath("swift"), std::nullopt);
    EXPECT_EQ(MessageFormatting::inferPath(""), std::nullopt);
    EXPECT_EQ(MessageFormatting::inferPath("  "), std::nullopt);
}

TEST(MessageFormatting, NonEmptyLinesSplitAtLoneLineFeeds)
{
    EXPECT_EQ(MessageFormatting::nonEmptyLines("a\n\nb\r\nc\n"), QStringList({"a", "b\r\nc"}));
    // A line holding just a space counts as non-empty, since the pieces are not trimmed.
    EXPECT_EQ(MessageFormatting::nonEmptyLines(" \n"), QStringList({" "}));
    EXPECT_TRUE(MessageFormatting::nonEmptyLines("\n\n").isEmpty());
    EXPECT_TRUE(MessageFormatting::nonEmptyLines("").isEmpty());
    // The count agrees with the pieces, "\r\n" joining its lines into one.
    EXPECT_TRUE(MessageFormatting::hasNonEmptyLines("a\n\nb\r\nc\n", 2));
    EXPECT_FALSE(MessageFormatting::hasNonEmptyLines("a\n\nb\r\nc\n", 3));
    // A threshold of zero is met even by an empty text.
    EXPECT_TRUE(MessageFormatting::hasNonEmptyLines("", 0));
    EXPECT_FALSE(MessageFormatting::hasNonEmptyLines("\n\n", 1));
}

} // namespace
