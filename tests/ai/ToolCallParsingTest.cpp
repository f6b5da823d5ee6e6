/*
 * Checks the tool-call parser in three ways: a table of hand-written texts, random texts compared
 * with a slow reference parser, and texts of about a million characters under a time bound. The
 * reference in the inner namespace makes two passes, first over single lines and then over brace
 * pairs, and both feed one list without duplicates. The order of the calls is part of what is
 * compared, so the order of the two passes matters as much as what each one finds.
 */
#include "services/tools/ToolCallParsing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <optional>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

using ToolExecutor::ParsedToolCall;

namespace {

// Text that is not a JSON object becomes empty arguments without any error, so a typo in an
// expected value shows up as "{}" in the failure message.
ParsedToolCall call(const char* name, const char* argumentsJson = "{}")
{
    return {QString::fromUtf8(name), QJsonDocument::fromJson(argumentsJson).object()};
}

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

// Takes a candidate only if the whole of it is one JSON object with a text "name". Qt reports
// anything after the closing brace as an error, so {"name":"a"} done yields nothing here and is
// left for the brace pass, which cuts the object out first.
std::optional<ParsedToolCall> decode(QString candidate)
{
    while (!candidate.isEmpty() && QStringLiteral(" \t\r\n").contains(candidate.front()))
        candidate.remove(0, 1);
    if (!candidate.startsWith(u'{'))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(candidate.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value("name").isString())
        return std::nullopt;
    const QJsonObject object = document.object();
    ParsedToolCall call{object.value("name").toString(), {}};
    // An object under "arguments" wins over "parameters". Any other type, such as encoded text,
    // counts as absent and falls through, and with neither present the call keeps an empty object.
    if (object.value("arguments").isObject())
        call.arguments = object.value("arguments").toObject();
    else if (object.value("parameters").isObject())
        call.arguments = object.value("parameters").toObject();
    return call;
}

// Expects start to be on an opening brace and returns the index of the brace that balances it, or
// -1 if the text ends first. For {"k":"}"} it returns 8, not 6, because the brace at 6 lies inside
// a string.
qsizetype closeOf(const QString& text, qsizetype start)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            // The escape covers exactly one character, so \\" closes the string while \" does not.
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'{') {
            // Depth moves only outside strings. The matching decrement sits in the condition
            // below, which is reached only for characters that are neither in a string nor an
            // opening brace.
            ++depth;
        } else if (c == u'}' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

QList<ParsedToolCall> parseAll(QString text)
{
    // The longer fence has to go first; removing the bare one before it would leave the word json
    // in front of the text.
    text.remove("```json");
    text.remove("```");
    QList<ParsedToolCall> calls;
    // The result tells whether the text was a call, not whether it was new. A duplicate therefore
    // still returns true, and the brace pass skips over it instead of searching inside it.
    const auto add = [&](const std::optional<ParsedToolCall>& call) {
        if (call && !calls.contains(*call))
            calls.append(*call);
        return call.has_value();
    };
    // Calls that fill a line are collected before any that need the brace scan, so a one-line call
    // precedes a multi-line call that stands earlier in the text.
    for (QString line : text.split(u'\n')) {
        while (line.startsWith(u' ') || line.startsWith(u'\t'))
            line.remove(0, 1);
        add(decode(line));
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'{')
            continue;
        const qsizetype end = closeOf(text, i);
        // After a call the scan jumps to its closing brace, so arguments like {"name": "Notes"}
        // are not taken for a second call. When the object is no call, as with {"calls": [...]},
        // only the opening brace is passed and the objects within are tried in turn.
        if (end >= 0 && add(decode(text.mid(i, end - i + 1))))
            i = end;
    }
    return calls;
}

} // namespace literal

} // namespace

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
    };
    for (const Case& c : cases) {
        // A mismatch does not end the loop, so one run reports every failing row by its label.
        const QList<ParsedToolCall> calls = ToolExecutor::parseAllToolCalls(c.text);
        EXPECT_EQ(calls, c.expected) << c.label << "\n  got: " << describe(calls).toStdString();
    }
}

TEST(ToolCallParsing, ArgumentValuesKeepTheirJsonTypes)
{
    const auto calls = ToolExecutor::parseAllToolCalls(
        R"({"name": "t", "arguments": {"n": 2.5, "b": true, "l": [1, "x"], "o": {"k": null}}})");
    // Stops the test here on a wrong count, since first() needs a list that is not empty.
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject args = calls.first().arguments;
    EXPECT_EQ(args.value("n"), QJsonValue(2.5));
    EXPECT_EQ(args.value("b"), QJsonValue(true));
    EXPECT_EQ(args.value("l"), QJsonValue(QJsonArray({1, "x"})));
    // A missing key would give an undefined value, for which isNull() is false, so this also shows
    // that "k" itself survived.
    EXPECT_TRUE(args.value("o").toObject().value("k").isNull());
}

// Short texts made of the pieces that steer the brace and string scan: quotes inside and
// outside strings, escapes, braces in strings, fences, calls and near-calls.
TEST(ToolCallParsing, AgreesWithTheRulesReadLiterally)
{
    const QStringList pieces{
        "{", "}", "\"", "\\", "\\\"", "\"name\"", "\"name\":\"a\"", "\"name\": \"b\"", "\"n\\u0061me\"",
        ":", ",", " ", "\n", "\"arguments\":", "{}", "[", "]", "1", "```", "`", "json", "x", "\"{\"", "\r",
        R"({"name":"c","arguments":{"k":"{"}})",
    };
    // A fixed seed makes each run produce the same texts, so a failure can be repeated.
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
        // Ends at the first disagreement and prints the text with both results, rather than
        // flooding the output with up to 20000 failures.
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
    // The running number makes each call differ from the others, so none is dropped as a duplicate
    // and the list of earlier calls keeps growing. At roughly 950 characters apiece, this gives
    // about 1100 calls.
    for (int i = 0; manyCalls.size() < size; ++i)
        manyCalls += QStringLiteral("ok\n{\"name\": \"w\", \"arguments\": {\"i\": %1, \"c\": \"%2\"}}\n")
                         .arg(i)
                         .arg(QString(900, u'x'));
    // The 101 braces stand 10381 characters apart, the last at index 1038100, and none is ever
    // closed. A scan starting afresh at each one would read to the end of the text 101 times.
    QString unclosed = QString(size, u'a');
    for (int i = 0; i < 101; ++i)
        unclosed[i * (size / 101)] = u'{';
    // The first five texts hold no "name" and so expect no calls; the last expects one for each
    // "name" in it.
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
        EXPECT_LT(timer.elapsed(), 30000) << c.label;
    }
}
