#include "services/tools/ToolCallParsing.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using ToolExecutor::ParsedToolCall;

namespace {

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
        const QList<ParsedToolCall> calls = ToolExecutor::parseAllToolCalls(c.text);
        EXPECT_EQ(calls, c.expected) << c.label << "\n  got: " << describe(calls).toStdString();
    }
}

TEST(ToolCallParsing, ArgumentValuesKeepTheirJsonTypes)
{
    const auto calls = ToolExecutor::parseAllToolCalls(
        R"({"name": "t", "arguments": {"n": 2.5, "b": true, "l": [1, "x"], "o": {"k": null}}})");
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject args = calls.first().arguments;
    EXPECT_EQ(args.value("n"), QJsonValue(2.5));
    EXPECT_EQ(args.value("b"), QJsonValue(true));
    EXPECT_EQ(args.value("l"), QJsonValue(QJsonArray({1, "x"})));
    EXPECT_TRUE(args.value("o").toObject().value("k").isNull());
}
