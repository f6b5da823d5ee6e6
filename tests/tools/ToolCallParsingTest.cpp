/*
 * Checks how model text becomes tool calls, by two routes: parseAllToolCalls looks for JSON
 * objects, and writeFileCallsFromMarkdownSwift turns fenced Swift blocks into write_file calls.
 * Tables pin the outcome of chosen texts, and a slow reference parser in namespace literal
 * supplies the expected result for thousands of generated ones. Further tests feed large
 * degenerate texts and bound the time taken. The tests share helpers but no mutable state, so
 * their order does not matter. A change to the parsing rules has to be made in the reference
 * parser and in the tables as well.
 */
#include "services/tools/ToolCallParsing.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <optional>

using ToolExecutor::ParsedToolCall;

namespace {

// Malformed argumentsJson yields a null document, whose object() is empty, so a typo in an
// expected value turns up as a call without arguments.
ParsedToolCall call(const char* name, const char* argumentsJson = "{}")
{
    return {QString::fromUtf8(name), QJsonDocument::fromJson(argumentsJson).object()};
}

// Puts each name directly before its compact arguments, so two calls read as a{"n":1} | b{}. An
// empty list gives an empty text.
QString describe(const QList<ParsedToolCall>& calls)
{
    QStringList parts;
    for (const ParsedToolCall& c : calls)
        parts.append(c.name + QJsonDocument(c.arguments).toJson(QJsonDocument::Compact));
    return parts.join(" | ");
}

// The rules read literally: every "{" rescans to its closing brace and every call is
// compared with the whole list. Slow, and easy to check by eye.
namespace literal {

// Fence markers go, except inside a string value, where they are content. The scan
// starts outside any string, as a candidate starts at its "{".
QString withoutFences(const QString& text)
{
    QString result;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
        } else if (text.mid(i, 7) == "```json") {
            // With the loop's own ++i this passes all seven characters. The tagged marker has to
            // be tested before the bare one, or "json" would stay behind and spoil the candidate.
            i += 6;
            continue;
        } else if (text.mid(i, 3) == "```") {
            i += 2;
            continue;
        } else if (c == u'"') {
            inString = true;
        }
        result += c;
    }
    return result;
}

// Accepts a candidate only when, without its fences, the whole of it is one JSON object whose name
// is a text. Prose after the object is a parse error, so "Sure: {...} done" fails as a line and is
// left to the brace pass of parseAll.
std::optional<ParsedToolCall> decode(QString candidate)
{
    candidate = withoutFences(candidate);
    // Removing a fence can expose the blank that followed it, as in "```json {", so trimming comes
    // second. These four characters are the ones JSON itself counts as white space.
    while (!candidate.isEmpty() && QStringLiteral(" \t\r\n").contains(candidate.front()))
        candidate.remove(0, 1);
    if (!candidate.startsWith(u'{'))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(candidate.toUtf8(), &error);
    // The type of the name is checked, not its content: 3 is refused, while an empty text passes.
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value("name").isString())
        return std::nullopt;
    const QJsonObject object = document.object();
    ParsedToolCall call{object.value("name").toString(), {}};
    // "arguments" wins when it is an object. A value of another type, such as encoded text, lets
    // "parameters" have its turn, and if that is no object either the call keeps empty arguments.
    if (object.value("arguments").isObject())
        call.arguments = object.value("arguments").toObject();
    else if (object.value("parameters").isObject())
        call.arguments = object.value("parameters").toObject();
    return call;
}

// Finds the brace that closes the one at start, or gives -1 if the text ends first. The text must
// have "{" at start, so that depth is 1 after the first step. Braces in strings do not count: for
// {"k":"}"} and start 0 the result is 8, not 6.
qsizetype closeOf(const QString& text, qsizetype start)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}' && --depth == 0) {
            // The decrement sits in the condition, so it happens for every closing brace outside a
            // string, whether or not that brace ends the object.
            return i;
        }
    }
    return -1;
}

// Runs a pass over lines and then a pass over braces, both feeding one list. A call that fills a
// line therefore comes before a multi-line call, even one that stands earlier in the text.
QList<ParsedToolCall> parseAll(const QString& text)
{
    QList<ParsedToolCall> calls;
    // Tells whether the candidate is a call, also when it is a duplicate and nothing is appended.
    // The brace pass needs that: if a known call counted as a failure, the scan would go on into
    // its arguments and could take an inner object with a name for a call.
    const auto add = [&](const std::optional<ParsedToolCall>& call) {
        if (call && !calls.contains(*call))
            calls.append(*call);
        return call.has_value();
    };
    for (const QString& line : text.split(u'\n'))
        add(decode(line));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'{')
            continue;
        const qsizetype end = closeOf(text, i);
        // An accepted call is skipped whole, so objects in its arguments are not candidates. After
        // a failure only this one brace is passed, which is how the calls within a {"calls":
        // [...]} wrapper are reached.
        if (end >= 0 && add(decode(text.mid(i, end - i + 1))))
            i = end;
    }
    return calls;
}

} // namespace literal

} // namespace

// Compares whole lists, so a row fixes the order of the calls as well as their names and
// arguments. Rows whose expected list is empty cover texts that look like calls but must not yield
// one.
TEST(ToolCallParsing, Table)
{
    struct Case {
        const char* label;
        QString text;
        QList<ParsedToolCall> expected;
    };
    const QList<Case> cases{
        {"plain prose", "I will now read the file.", {}},
        {"empty", "", {}},
        {"one line with prose around the object",
         R"(Sure: {"name": "read_file", "arguments": {"path": "a"}} done)",
         {call("read_file", R"({"path":"a"})")}},
        {"same call on a line and again in a fence",
         "{\"name\":\"ls\",\"arguments\":{}}\n```json\n{\"name\":\"ls\",\"arguments\":{}}\n```",
         {call("ls")}},
        {"arguments holding their own name member",
         R"({"name": "create_project", "arguments": {"name": "Notes", "kind": "app"}})",
         {call("create_project", R"({"name":"Notes","kind":"app"})")}},
        {"wrapper object with a list of calls on one line",
         R"({"calls": [{"name": "a", "arguments": {"x": 1}}, {"name": "b", "arguments": {}}]})",
         {call("a", R"({"x":1})"), call("b")}},
        {"parameters instead of arguments", R"({"name": "run", "parameters": {"cmd": "ls"}})",
         {call("run", R"({"cmd":"ls"})")}},
        {"neither arguments nor parameters", R"({"name": "status"})", {call("status")}},
        {"arguments as encoded text are not decoded",
         R"({"name": "run", "arguments": "{\"cmd\":\"ls\"}"})", {call("run")}},
        {"brace and escaped quote inside a string",
         "Writing:\n{\"name\": \"write_file\",\n \"arguments\": {\"content\": \"int main() { return \\\"}\\\"; }\"}}\nok",
         {call("write_file", R"({"content":"int main() { return \"}\"; }"})")}},
        {"two identical calls, and the same tool with other arguments",
         "{\"name\":\"a\",\"arguments\":{\"n\":1}}\n{\"name\":\"a\",\"arguments\":{\"n\":1}}\n"
         "{\"name\":\"a\",\"arguments\":{\"n\":2}}",
         {call("a", R"({"n":1})"), call("a", R"({"n":2})")}},
        {"multi-line call before a one-line call: the line pass wins the order",
         "{\n \"name\": \"first\",\n \"arguments\": {}\n}\n{\"name\": \"second\", \"arguments\": {}}",
         {call("second"), call("first")}},
        {"name that is no text", R"({"name": 3, "arguments": {}})", {}},
        {"unbalanced braces", R"({"name": "a", "arguments": {)", {}},
        {"single quotes are no JSON", "{'name': 'a', 'arguments': {}}", {}},
        {"empty name is a name", R"({"name": "", "arguments": {}})", {call("")}},
        {"a call per line, prose between",
         "First:\n{\"name\":\"a\",\"arguments\":{}}\nthen\n\t{\"name\":\"b\",\"arguments\":{\"x\":1}}  \n",
         {call("a"), call("b", R"({"x":1})")}},
        {"fenced multi-line call",
         "Here:\n```json\n{\n  \"name\": \"read_file\",\n  \"arguments\": {\"path\": \"a\"}\n}\n```\nDone.",
         {call("read_file", R"({"path":"a"})")}},
        {"fences on the call's own line count as a line call",
         "{\n\"name\": \"late\", \"arguments\": {}\n}\n```json {\"name\":\"early\",\"arguments\":{}} ```",
         {call("early"), call("late")}},
        {"write_file of Markdown keeps its fences",
         "```json\n{\"name\": \"write_file\", \"arguments\": {\"path\": \"README.md\", "
         "\"content\": \"# Use\\n```json\\n{}\\n```\\nor ```swift```\"}}\n```",
         {call("write_file", R"({"path":"README.md","content":"# Use\n```json\n{}\n```\nor ```swift```"})")}},
        {"a call written inside a string value is not found again",
         R"({"name": "write_file", "arguments": {"path": "n.md", "content": "{\"name\": \"run_terminal\", \"arguments\": {}}"}})",
         {call("write_file", R"({"path":"n.md","content":"{\"name\": \"run_terminal\", \"arguments\": {}}"})")}},
    };
    for (const Case& c : cases) {
        const QList<ParsedToolCall> calls = ToolExecutor::parseAllToolCalls(c.text);
        // A mismatch does not end the loop, so one run reports every row that differs, each under
        // its label.
        EXPECT_EQ(calls, c.expected) << c.label << "\n  got: " << describe(calls).toStdString();
    }
}

TEST(ToolCallParsing, ArgumentValuesKeepTheirJsonTypes)
{
    const auto calls = ToolExecutor::parseAllToolCalls(
        R"({"name": "t", "arguments": {"n": 2.5, "b": true, "l": [1, "x"], "o": {"k": null}}})");
    // first() needs a non-empty list, hence the stop here if the count is wrong.
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject args = calls.first().arguments;
    EXPECT_EQ(args.value("n"), QJsonValue(2.5));
    EXPECT_EQ(args.value("b"), QJsonValue(true));
    EXPECT_EQ(args.value("l"), QJsonValue(QJsonArray({1, "x"})));
    // A missing key would give an undefined value, for which isNull() is false, so this also shows
    // that the null member was kept.
    EXPECT_TRUE(args.value("o").toObject().value("k").isNull());
}

// Short texts made of the pieces that steer the brace and string scan: quotes inside and
// outside strings, escapes, braces in strings, fences, calls and near-calls.
TEST(ToolCallParsing, AgreesWithTheRulesReadLiterally)
{
    const QStringList pieces{
        "{", "}", "\"", "\\", "\\\"", "\"name\"", "\"name\":\"a\"", "\"name\": \"b\"", "\"n\\u0061me\"",
        ":", ",", " ", "\n", "\"arguments\":", "{}", "[", "]", "1", "```", "`", "json", "x", "\"{\"", "\r",
        R"({"name":"c","arguments":{"k":"{"}})", "```json", "\"a```b\"",
        R"({"name":"d","arguments":{"k":"x```json"}})",
    };
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    int withCalls = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // The upper bound is exclusive: a text has 1 to 39 pieces.
        const int count = random.bounded(1, 40);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        const QList<ParsedToolCall> expected = literal::parseAll(text);
        withCalls += !expected.isEmpty();
        const QList<ParsedToolCall> calls = ToolExecutor::parseAllToolCalls(text);
        // Stops at the first disagreement and prints the text with both results, since further
        // rounds would bury it.
        ASSERT_EQ(calls, expected) << text.toStdString() << "\n  got: " << describe(calls).toStdString()
                                   << "\n  expected: " << describe(expected).toStdString();
    }
    // The pieces must make calls often enough for the comparison to mean something.
    EXPECT_GT(withCalls, 2000);
}

// Texts that once took one rescan per "{" or one comparison per earlier call. The bound
// is far above a linear pass in a debug build and far below a quadratic one.
TEST(ToolCallParsing, AdversarialTextsFinish)
{
    const qsizetype size = 1024 * 1024;
    QString manyCalls;
    // The running number makes each call differ from all earlier ones, so no duplicate shortens
    // the list. At roughly 950 characters apiece this makes about 1100 calls. The expected count
    // is taken from the text, where each call has the key "name" once.
    for (int i = 0; manyCalls.size() < size; ++i)
        manyCalls += QStringLiteral("ok\n{\"name\": \"w\", \"arguments\": {\"i\": %1, \"c\": \"%2\"}}\n")
                         .arg(i)
                         .arg(QString(900, u'x'));
    QString unclosed = QString(size, u'a');
    // Spreads 101 opening braces evenly, 10381 characters apart, with no closing brace anywhere. A
    // scan that looks for the end from each of them would read to the end of the text every time.
    for (int i = 0; i < 101; ++i)
        unclosed[i * (size / 101)] = u'{';
    const struct {
        const char* label;
        QString text;
        qsizetype calls;
    } cases[]{
        {"all braces", QString(size, u'{'), 0},
        {"all braces closed", QString(size / 2, u'{') + QString(size / 2, u'}'), 0},
        {"nested wrappers", QString(size / 8, u'{') + "\"a\":" + QString(size / 8, u'}'), 0},
        {"quotes and braces", QString("\"{").repeated(size / 2), 0},
        {"101 unclosed", unclosed, 0},
        {"many calls", manyCalls, manyCalls.count("\"name\"")},
    };
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(ToolExecutor::parseAllToolCalls(c.text).size(), c.calls) << c.label;
        // The limit is in milliseconds and covers one parse of one text.
        EXPECT_LT(timer.elapsed(), 30000) << c.label;
    }
}

// The rows fix how a file gets its name. A struct name on the same line as the keyword is used
// first, then App.swift for a block with @main. Otherwise the first accepted block becomes
// ContentView.swift and the n-th becomes Generated plus n, so a third one is Generated3.swift.
TEST(MarkdownSwiftSalvage, OneWriteFilePerSubstantialBlock)
{
    const QString app = "import SwiftUI\n\n@main\nstruct NotesApp: App {\n    var body: some Scene { WindowGroup {} }\n}";
    const QString view = "import SwiftUI\nstruct ContentView: View {\n    var body: some View { Text(\"Hi\") }\n}";
    const QString loose = "import Foundation\nlet greeting = \"hello, world\"\nprint(greeting)\n";
    const QString looseAgain = "import Foundation\nfunc twice(_ x: Int) -> Int { x * 2 }\nprint(twice(4))";
    const QString nameOnNextLine = "import Foundation\nstruct\nPoint { var x = 0; var y = 0 }\nprint(Point())";
    // The type here is an enum, so there is no struct name to take and @main decides the file
    // name.
    const QString mainWithoutApp = "import SwiftUI\n@main\nenum Entry { static func main() { print(1) } }";
    // In the bash row, the closing fence of the skipped block must not be read as an untagged
    // opening fence, or the prose after it would become a block. In the row with skipped blocks
    // the third block is the first accepted one, so it gets ContentView.swift.
    const struct {
        const char* label;
        QString text;
        QStringList files; // expected, in order
    } cases[]{
        {"app struct beside @main, then a view", "Here:\n```swift\n" + app + "\n```\nand\n```swift\n" + view + "\n```",
         {"NotesApp.swift", "ContentView.swift"}},
        {"a block of another language before a Swift block is passed over whole",
         "Run:\n```bash\nswift build\n```\nThen add:\n```swift\n" + view + "\n```\n```json\n{}\n```\n"
         "Tagless, kept:\n```\n" + looseAgain + "\n```",
         {"ContentView.swift", "Generated2.swift"}},
        {"untagged fence with white space before the break", "``` \t\n" + view + "\n```", {"ContentView.swift"}},
        {"blocks without a struct are named by their place among the accepted",
         "```swift\n" + loose + "```\n```swift\n" + looseAgain + "```\n```swift\n" + loose + "// again\n```",
         {"ContentView.swift", "Generated2.swift", "Generated3.swift"}},
        {"a struct name on the next line is no name", "```swift\n" + nameOnNextLine + "\n```", {"ContentView.swift"}},
        {"@main without an App struct", "```swift\n" + mainWithoutApp + "\n```", {"App.swift"}},
        {"short block and block without import skipped; they take no place",
         "```swift\nimport UIKit\nlet x = 1\n```\n```swift\nstruct Big: View { var body: some View { Text(\"long enough\") } }\n```\n"
         "```swift\n" + looseAgain + "\n```",
         {"ContentView.swift"}},
        {"fence tag on the same line as code is no block", "```swift let x = 1 import y struct Z {} long long long long```", {}},
        {"unclosed block", "```swift\n" + view, {}},
        {"no fences", view, {}},
    };
    const QString root = QDir::tempPath() + "/SalvageProject";
    // The prefix is normalised too, so a temporary path that changes its spelling when normalised
    // still matches. Only path texts are compared; the test creates no folder.
    const QString sources = WorkspaceBoundaryGuard::normalizeWorkspacePath(root) + "/Sources/";
    for (const auto& c : cases) {
        const QList<ParsedToolCall> calls = ToolExecutor::writeFileCallsFromMarkdownSwift(c.text, root);
        QStringList files;
        for (const ParsedToolCall& call : calls) {
            EXPECT_EQ(call.name, "write_file") << c.label;
            // QJsonObject returns its keys sorted, which puts "content" before "path" whatever the
            // order of insertion.
            EXPECT_EQ(call.arguments.keys(), QStringList({"content", "path"})) << c.label;
            const QString path = call.arguments.value("path").toString();
            EXPECT_TRUE(path.startsWith(sources)) << c.label << ": " << path.toStdString();
            files.append(path.mid(sources.size()));
        }
        EXPECT_EQ(files, c.files) << c.label;
    }
}

// White space goes at both ends of the block, including the two blanks before the first line of
// code, while the indentation of the inner lines has to survive.
TEST(MarkdownSwiftSalvage, ContentIsTheTrimmedBlock)
{
    const QString code = "import SwiftUI\nstruct Card: View {\n    var body: some View { Text(\"card\") }\n}";
    const auto calls = ToolExecutor::writeFileCallsFromMarkdownSwift("```swift\n\n  " + code + "\n\n \n```", "/tmp/p");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().arguments.value("content").toString(), code);
    EXPECT_TRUE(calls.first().arguments.value("path").toString().endsWith("/Sources/Card.swift"));
}

// An opening fence followed by many line breaks and no closing fence: a lazy pattern
// retries the rest of the text from every break.
TEST(MarkdownSwiftSalvage, UnclosedFenceWithManyBreaksFinishes)
{
    // A retry from each of the 200000 breaks would read 300000 characters on average, some 60
    // billion steps in all, which cannot finish within the limit below.
    const QString text = "```swift" + QString(200000, u'\n') + QString(200000, u'x');
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(ToolExecutor::writeFileCallsFromMarkdownSwift(text, "/tmp/p").isEmpty());
    EXPECT_LT(timer.elapsed(), 30000);
}
