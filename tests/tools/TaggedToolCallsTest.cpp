/*
 * Feeds model replies to parseAllToolCalls and compares the calls it finds with a table, one test
 * per calling format. A row passes through expectCalls, which parses the text and lets
 * matchesExpected compare names, arguments and problems in order. A block that was meant as a call
 * but can't be read is expected as an entry with a problem, while text that merely resembles a
 * call gives no entry. The later tests cover mixed formats, the name filter, random text without
 * markers, and texts of several megabytes that must be read in reasonable time.
 */
#include "services/tools/ToolCallParsing.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

using ToolExecutor::ParsedToolCall;

namespace {

// What a row expects of one call: its name, its arguments, and for a block that could
// not be read a word its problem must hold (empty for a call that was read).
struct ExpectedCall {
    QString name;
    QJsonObject arguments;
    QString problem;
};

// The arguments are written as JSON and compared as objects, so key order and spacing don't
// matter. Text that fails to parse becomes an empty object, so a typo in a row shows up as a
// mismatch against real arguments.
ExpectedCall readCall(const char* name, const char* argumentsJson = "{}")
{
    return {QString::fromUtf8(name), QJsonDocument::fromJson(argumentsJson).object(), {}};
}

// Leaves the arguments empty, which obliges the parser to report none for a call it couldn't read.
// The name may be empty too, when the block breaks before one is known.
ExpectedCall problemCall(const char* name, const char* saying)
{
    return {QString::fromUtf8(name), {}, QString::fromUtf8(saying)};
}

// Used only for failure messages. A good call prints like read_file{"path":"a.txt"}, and calls are
// separated by " | ".
QString describeCalls(const QList<ParsedToolCall>& calls)
{
    QStringList parts;
    for (const ParsedToolCall& c : calls) {
        parts.append(c.name + QJsonDocument(c.arguments).toJson(QJsonDocument::Compact)
                     + (c.problem.isEmpty() ? QString() : " problem: " + c.problem));
    }
    return parts.join(" | ");
}

// Position counts: the same calls in another order don't match.
bool matchesExpected(const QList<ParsedToolCall>& calls, const QList<ExpectedCall>& expected)
{
    if (calls.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const ParsedToolCall& call = calls.at(i);
        const ExpectedCall& want = expected.at(i);
        // Every string contains the empty string, so the contains check alone would let an
        // unexpected problem pass on a row that wants a good call. Comparing the two isEmpty
        // results first rules that out. For a wanted problem a fragment such as "not closed" is
        // enough, which leaves the rest of the wording free.
        if (call.name != want.name || call.arguments != want.arguments
            || call.problem.isEmpty() != want.problem.isEmpty() || !call.problem.contains(want.problem))
            return false;
    }
    return true;
}

struct FormatCase {
    const char* format;
    QString text;
    QList<ExpectedCall> expected;
};

void expectCalls(const QList<FormatCase>& cases)
{
    // EXPECT and not ASSERT, so one failing row doesn't hide the rows after it; the label and the
    // parsed calls in the message identify the row.
    for (const FormatCase& c : cases) {
        const QList<ParsedToolCall> calls = ToolExecutor::parseAllToolCalls(c.text);
        EXPECT_TRUE(matchesExpected(calls, c.expected)) << c.format << "\n  text: " << c.text.toStdString()
                                                << "\n  got: " << describeCalls(calls).toStdString();
    }
}

} // namespace

// The block's content may be strict JSON or a Python literal, and the two mix freely. Some values
// to trace: 1_000 becomes 1000, -4e2 becomes -400, (7,) is a tuple and becomes [7], but (8) is
// only a grouped 8. 9007199254740993 is 2^53 + 1, which a double can't hold, so integers must not
// pass through one. In the raw string r'C:\new\'' the backslash before the quote stays in the
// value.
TEST(TaggedToolCalls, Hermes)
{
    // An unclosed block is judged by its content: a complete object is still a call, a cut-off one
    // is a problem that keeps the name already read. One bad block doesn't stop the reading of the
    // next. Plain JSON calls are listed after the tagged ones even when they come first in the
    // text, which is why "last" ends its row. When a block isn't a single object, the plain JSON
    // reading may still find calls in it, and then no problem is reported.
    expectCalls({
        {"Python dict with True and None",
         "<tool_call>\n{'name': 'read_file', 'arguments': {'path': 'a.txt', 'recursive': True, 'limit': None}}\n</tool_call>",
         {readCall("read_file", R"({"path": "a.txt", "recursive": true, "limit": null})")}},
        {"strict JSON with prose around is found once",
         "I'll read it.\n<tool_call>\n{\"name\": \"read_file\", \"arguments\": {\"path\": \"a.txt\"}}\n</tool_call>\nThen I'll sum up.",
         {readCall("read_file", R"({"path": "a.txt"})")}},
        {"two blocks, and a JSON line call after the tagged ones",
         "{\"name\": \"last\", \"arguments\": {}}\n<tool_call>{'name': 'a', 'arguments': {'n': 1}}</tool_call>\n"
         "<tool_call>\n```json\n{\"name\": \"b\", \"parameters\": {\"n\": 2}}\n```\n</tool_call>",
         {readCall("a", R"({"n": 1})"), readCall("b", R"({"n": 2})"), readCall("last")}},
        {"Python escapes and unicode",
         R"(<tool_call>{"name": 'write_file', 'arguments': {'path': "caf\u00e9 ☕.md", 'content': 'one\ntwo\t\'q\' \\ \x41\U0001F600', 'raw': r'C:\new\'', 'tq': '''it's "x"''', 'other': '\d'}}</tool_call>)",
         {readCall("write_file", R"({"path": "café ☕.md", "content": "one\ntwo\t'q' \\ A😀", "raw": "C:\\new\\'", "tq": "it's \"x\"", "other": "\\d"})")}},
        {"nested dicts, lists and tuples, numbers, trailing commas, JSON words",
         "<tool_call>{'name': 'plot', 'arguments': {'points': [(1, 2), (3.5, -4e2), ()], 'style': {'color': 'red', "
         "'tags': ['a', 'b',],}, 'n': 1_000, 'single': (7,), 'grouped': (8), 'ok': true, 'big': 9007199254740993,},}</tool_call>",
         {readCall("plot", R"({"points": [[1, 2], [3.5, -400], []], "style": {"color": "red", "tags": ["a", "b"]},
                          "n": 1000, "single": [7], "grouped": 8, "ok": true, "big": 9007199254740993})")}},
        {"arguments sent as JSON text are decoded",
         R"(<tool_call>{"name": "run", "arguments": "{\"cmd\": \"ls\"}"}</tool_call>)", {readCall("run", R"({"cmd": "ls"})")}},
        {"a list of calls in one block", "<tool_call>[{'name': 'a', 'arguments': {}}, {'name': 'b', 'arguments': {}}]</tool_call>",
         {readCall("a"), readCall("b")}},
        {"cut off before the closing tag but complete", "<tool_call>\n{'name': 'get_time', 'arguments': {}}\n",
         {readCall("get_time")}},
        {"unclosed and cut off", "<tool_call>\n{\"name\": \"read_file\", \"arguments\": {\"path\": \"a",
         {problemCall("read_file", "not closed")}},
        {"broken JSON inside the tags", "<tool_call>{\"name\": \"read_file\", \"arguments\": {\"path\": }}</tool_call>",
         {problemCall("read_file", "not valid JSON")}},
        {"an unreadable block before a good one", "<tool_call>{'name': 'x', oops}</tool_call><tool_call>{'name': 'y'}</tool_call>",
         {problemCall("x", "not valid JSON"), readCall("y")}},
        {"empty block", "<tool_call></tool_call>", {problemCall("", "empty")}},
        {"object without a name", "<tool_call>{\"tool\": \"x\"}</tool_call>", {problemCall("", "names no tool")}},
        {"two JSON calls in one block are both read by the JSON reading",
         "<tool_call>\n{\"name\": \"a\", \"arguments\": {}}\n{\"name\": \"b\", \"arguments\": {}}\n</tool_call>",
         {readCall("a"), readCall("b")}},
        {"an unclosed block with a JSON call after prose gives the call, not a problem",
         "<tool_call>\nCalling {\"name\": \"a\", \"arguments\": {}} now", {readCall("a")}},
        {"a marker quoted in prose", "Qwen wraps its calls in `<tool_call>` tags.", {}},
    });
}

// The opening marker is "<function=" with the equals sign; a bare <function> or one with a name
// attribute is ordinary text.
TEST(TaggedToolCalls, LlamaFunctionTags)
{
    // The arguments of a tagged call must be hidden from the plain JSON reading. Those of
    // create_project have the shape of a call themselves, {"name": ..., "arguments": ...}, and
    // would otherwise yield a second call named Notes. An empty body counts as no arguments, not
    // as broken JSON.
    expectCalls({
        {"JSON arguments", "<function=read_file>{\"path\": \"a.txt\"}</function>", {readCall("read_file", R"({"path": "a.txt"})")}},
        {"after the python tag, prose around",
         "Let me look.<|python_tag|><function=read_file>{\"path\": \"a.txt\"}</function><|eom_id|>",
         {readCall("read_file", R"({"path": "a.txt"})")}},
        {"two calls", "<function=a>{}</function>\n<function=b>{\"x\": [1]}</function>", {readCall("a"), readCall("b", R"({"x": [1]})")}},
        {"no arguments", "<function=get_time></function>", {readCall("get_time")}},
        {"arguments holding name and arguments are no second call",
         "<function=create_project>{\"name\": \"Notes\", \"arguments\": {\"x\": 1}}</function>",
         {readCall("create_project", R"({"name": "Notes", "arguments": {"x": 1}})")}},
        {"cut off before the closing tag", "<function=read_file>{\"path\": \"a.txt\"}", {readCall("read_file", R"({"path": "a.txt"})")}},
        {"broken JSON", "<function=read_file>{\"path\": a.txt}</function>", {problemCall("read_file", "the arguments of read_file are not valid JSON")}},
        {"unclosed and broken", "<function=read_file>{\"path\": \"a.txt", {problemCall("read_file", "not closed")}},
        {"HTML without =", "<p>Use <function> or <function name=\"x\">here</function></p>", {}},
    });
}

TEST(TaggedToolCalls, QwenCoderParameters)
{
    expectCalls({
        {"inside <tool_call>, values as raw text",
         "<tool_call>\n<function=write_file>\n<parameter=path>\nnotes.md\n</parameter>\n<parameter=content>\n# Notes\nline two\n"
         "</parameter>\n</function>\n</tool_call>",
         {readCall("write_file", R"({"path": "notes.md", "content": "# Notes\nline two"})")}},
        {"without <tool_call>; inner blank lines, indentation and tags kept",
         "Writing it.\n<function=write_file>\n<parameter=path>\nx.html\n</parameter>\n<parameter=content>\n\n  <b>1</b></function>\n\n"
         "</parameter>\n</function>\nDone.",
         {readCall("write_file", R"({"path": "x.html", "content": "\n  <b>1</b></function>\n"})")}},
        {"values stay text; no parameters at all",
         "<tool_call>\n<function=list_directory>\n<parameter=depth>\n2\n</parameter>\n</function>\n</tool_call>\n"
         "<tool_call>\n<function=get_time>\n</function>\n</tool_call>",
         {readCall("list_directory", R"({"depth": "2"})"), readCall("get_time")}},
        {"closed by </tool_call> without </function>",
         "<tool_call>\n<function=read_file>\n<parameter=path>\na\n</parameter>\n</tool_call>", {readCall("read_file", R"({"path": "a"})")}},
        {"unclosed parameter", "<tool_call>\n<function=write_file>\n<parameter=path>\nnotes.md\n",
         {problemCall("write_file", "the parameter path of write_file is not closed")}},
        {"text that is no parameter", "<function=write_file>\n<parameter=path>\na\n</parameter>\noops\n</function>",
         {problemCall("write_file", "no parameter")}},
    });
}

// This format has no marker of its own, so its position has to show that a call is meant: the
// whole reply, a line by itself, or a code block holding nothing else. The same brackets in the
// middle of a sentence are prose.
TEST(TaggedToolCalls, PythonicLists)
{
    // Every item must be a call with keyword arguments and literal values. A positional argument,
    // a variable, or == in place of = rejects the list. Rejected lists give an empty result and
    // not a problem, because links, indexes and code samples look much the same. An end token
    // after the list is tolerated, but further text behind that token turns the line back into
    // prose.
    expectCalls({
        {"the whole reply", "[read_file(path=\"a.txt\"), list_directory(path='.', depth=2), get_time()]",
         {readCall("read_file", R"({"path": "a.txt"})"), readCall("list_directory", R"({"path": ".", "depth": 2})"), readCall("get_time")}},
        {"after the python tag, in a fence, spread over lines",
         "<|python_tag|>```python\n[write_file(\n    path='a.md',\n    content=\"\"\"# A\nb\"\"\",\n    force=True,\n),]\n```",
         {readCall("write_file", R"({"path": "a.md", "content": "# A\nb", "force": true})")}},
        {"a line of its own between prose, and a code block holding only a list",
         "I'll look first.\n  [read_file(path=\"a.txt\")]  \nThen:\n```\n[get_time()]\n```\nok",
         {readCall("read_file", R"({"path": "a.txt"})"), readCall("get_time")}},
        {"followed by the end token a server passes through (Llama 3.2's pythonic format, Meta's prompt guide)",
         "[read_file(path=\"a.txt\"), get_time()]<|eot_id|>",
         {readCall("read_file", R"({"path": "a.txt"})"), readCall("get_time")}},
        {"after the python tag, ended by <|eom_id|> and a blank", "<|python_tag|>[get_time()]<|eom_id|>\n",
         {readCall("get_time")}},
        {"text after the end token is still text", "[get_time()]<|eot_id|> and then more", {}},
        {"nested literal values", "[search(query='x', filters={'kinds': ['a', 'b'], 'max': None}, window=(1, 2))]",
         {readCall("search", R"({"query": "x", "filters": {"kinds": ["a", "b"], "max": null}, "window": [1, 2]})")}},
        {"prose that looks close", "see [foo(x)] and [link](url) or [f(a=1)] inline", {}},
        {"a Markdown link alone", "[link](https://example.org)", {}},
        {"positional arguments", "[read_file(\"a.txt\")]", {}},
        {"a variable as a value", "[read_file(path=name)]", {}},
        {"an empty list", "[]", {}},
        {"Python code in a fence with other lines", "```python\nx = 1\n[print(end='')]\n```", {}},
        {"comparison instead of keyword", "[f(a==1)]", {}},
    });
}

// The marker may be followed by a name with [ARGS] or by a JSON list of calls, and a [CALL_ID]
// between name and arguments is skipped.
TEST(TaggedToolCalls, Mistral)
{
    // The end of the arguments can't be found by counting braces alone: in {"y": "}"} the first
    // closing brace is inside a string. After broken arguments the reading resumes at the next
    // [TOOL_CALLS], so y is still found behind the broken x. A name at the very end of the text is
    // a call cut off and gives a problem, whereas the marker followed by a sentence gives nothing.
    expectCalls({
        {"name and arguments", "[TOOL_CALLS]read_file[ARGS]{\"path\": \"a.txt\"}", {readCall("read_file", R"({"path": "a.txt"})")}},
        {"back to back, with a call id, a brace in a string",
         "[TOOL_CALLS]a[ARGS]{\"x\": 1}[TOOL_CALLS]b[CALL_ID]abc123456[ARGS]{\"y\": \"}\"}</s>",
         {readCall("a", R"({"x": 1})"), readCall("b", R"({"y": "}"})")}},
        {"a JSON list keeps every call", "[TOOL_CALLS] [{\"name\": \"a\", \"arguments\": {\"x\": 1}}, {\"name\": \"b\", \"arguments\": {}}]",
         {readCall("a", R"({"x": 1})"), readCall("b")}},
        {"arguments that hold a name are no second call",
         "[TOOL_CALLS]create_project[ARGS]{\"name\": \"Notes\", \"arguments\": {}}",
         {readCall("create_project", R"({"name": "Notes", "arguments": {}})")}},
        {"broken arguments", "[TOOL_CALLS]x[ARGS]{broken", {problemCall("x", "the arguments of x are not valid JSON")}},
        {"broken arguments before a good call", "[TOOL_CALLS]x[ARGS]{broken[TOOL_CALLS]y[ARGS]{}",
         {problemCall("x", "not valid JSON"), readCall("y")}},
        {"cut off after the name", "[TOOL_CALLS]read_file", {problemCall("read_file", "[ARGS]")}},
        {"prose naming the marker", "The [TOOL_CALLS] token starts a call.", {}},
    });
}

// The bars and low lines in these markers are not the ASCII "|" and "_" but the characters U+FF5C
// and U+2581. A marker typed with ASCII signs would not match.
TEST(TaggedToolCalls, DeepSeek)
{
    // The word "function" before the separator is ambiguous, and what follows the separator
    // settles it. A name and a fenced object mean that the tool is the one named there; an object
    // directly after it means a tool that is itself called function. Without a separator the name
    // can't be relied on, so that problem has an empty name.
    expectCalls({
        {"V3.1, two calls in the list",
         "Reading both.<｜tool▁calls▁begin｜><｜tool▁call▁begin｜>read_file<｜tool▁sep｜>{\"path\": \"a.txt\"}<｜tool▁call▁end｜>"
         "<｜tool▁call▁begin｜>get_time<｜tool▁sep｜>{}<｜tool▁call▁end｜><｜tool▁calls▁end｜>",
         {readCall("read_file", R"({"path": "a.txt"})"), readCall("get_time")}},
        {"V3 and R1: function, the name, the arguments in a fence",
         "<｜tool▁calls▁begin｜><｜tool▁call▁begin｜>function<｜tool▁sep｜>read_file\n```json\n{\"path\": \"a.txt\"}\n```"
         "<｜tool▁call▁end｜><｜tool▁calls▁end｜>",
         {readCall("read_file", R"({"path": "a.txt"})")}},
        {"a tool named function in the V3.1 form",
         "<｜tool▁call▁begin｜>function<｜tool▁sep｜>{\"x\": 1}<｜tool▁call▁end｜>", {readCall("function", R"({"x": 1})")}},
        {"broken arguments", "<｜tool▁call▁begin｜>read_file<｜tool▁sep｜>{\"path\": <｜tool▁call▁end｜>",
         {problemCall("read_file", "the arguments of read_file are not valid JSON")}},
        {"unclosed, cut off", "<｜tool▁calls▁begin｜><｜tool▁call▁begin｜>read_file<｜tool▁sep｜>{\"pa",
         {problemCall("read_file", "not closed")}},
        {"no separator", "<｜tool▁call▁begin｜>read_file<｜tool▁call▁end｜>", {problemCall("", "tool▁sep")}},
    });
}

// The formats are read by different rules but give one list, so their order and overlap need
// checks of their own.
TEST(TaggedToolCalls, FormatsTogether)
{
    // Tagged calls come in text order whatever their format, m, l, p, d, and the plain JSON call
    // follows although it opens the text. Two calls with equal name and arguments collapse into
    // one across formats. Markers inside a string of a JSON call belong to that string: a file
    // whose content quotes <tool_call> must be written as it is, and not run the quoted call.
    expectCalls({
        {"tagged calls in text order, JSON calls after",
         "{\"name\": \"json\", \"arguments\": {}}\n[TOOL_CALLS]m[ARGS]{}\n<function=l>{}</function>\n[p()]\n"
         "<｜tool▁call▁begin｜>d<｜tool▁sep｜>{}<｜tool▁call▁end｜>",
         {readCall("m"), readCall("l"), readCall("p"), readCall("d"), readCall("json")}},
        {"the same call in two formats is kept once",
         "<function=a>{\"x\": 1}</function>\n[TOOL_CALLS]a[ARGS]{\"x\": 1}", {readCall("a", R"({"x": 1})")}},
        {"tags quoted in a JSON text value are content",
         R"({"name": "write_file", "arguments": {"path": "t.md", "content": "Write <tool_call>{'name': 'x'}</tool_call>, <function=y>{}</function> or [TOOL_CALLS]z[ARGS]{"}})",
         {readCall("write_file", R"({"path": "t.md", "content": "Write <tool_call>{'name': 'x'}</tool_call>, <function=y>{}</function> or [TOOL_CALLS]z[ARGS]{"})")}},
        {"prose with brackets, braces and angle brackets has no markers and no problems",
         "Use a map {a: [1, 2]} and <b>bold</b>; call f(x) [see docs](u) <tool> [TOOL] {'k': (1,)}", {}},
    });
}

TEST(TaggedToolCalls, NameFilter)
{
    const QSet<QString> offered{"read_file", "write_file"};
    // The filter is asked about names only. It drops calls and problems of tools that aren't
    // offered, but a problem without a name is kept, since it can't be ruled out as an attempt at
    // an offered tool.
    const auto isOffered = [&](const QString& name) { return offered.contains(name); };
    const struct {
        const char* label;
        QString text;
        QStringList kept;     // names (or problems) with the filter
        // Shows that the filter and not the parser removes the entry: without it, even a
        // package.json counts as one call because it has a name member.
        qsizetype unfiltered; // calls without it
    } cases[]{
        {"a JSON answer that has a name member", R"({"name": "Science Fair", "grade": 5})", {}, 1},
        {"package.json", "```json\n{\n  \"name\": \"my-app\",\n  \"version\": \"1.0.0\",\n  \"scripts\": {\"build\": \"tsc\"}\n}\n```", {}, 1},
        {"an offered tool among others",
         R"(<function=read_file>{"path": "a"}</function> [TOOL_CALLS]delete_all[ARGS]{})", {"read_file"}, 2},
        {"a problem without a name is kept", "<tool_call></tool_call>", {"problem"}, 1},
        {"a problem of an offered tool is kept, of another tool dropped",
         "<function=write_file>{bad}</function><function=rm_rf>{bad}</function>", {"write_file problem"}, 2},
    };
    for (const auto& c : cases) {
        // A problem is noted as its name plus " problem", as in "write_file problem". For a
        // nameless one this gives " problem", which trimmed() reduces to the "problem" in the
        // table.
        QStringList kept;
        for (const ParsedToolCall& call : ToolExecutor::parseAllToolCalls(c.text, isOffered))
            kept.append(call.problem.isEmpty() ? call.name : QString(call.name + " problem").trimmed());
        EXPECT_EQ(kept, c.kept) << c.label;
        EXPECT_EQ(ToolExecutor::parseAllToolCalls(c.text).size(), c.unfiltered) << c.label;
    }
}

// Problems are for blocks a model meant as calls: text without any opening marker, however
// close its pieces come to one, never gives one.
TEST(TaggedToolCalls, NoMarkerNoProblem)
{
    // No piece is an opening marker itself, but neighbours can form one: "<", "tool_call" and ">"
    // in a row make <tool_call>.
    const QStringList pieces{"<", ">", "[", "]", "(", ")", "{", "}", "'", "\"", "=", ",", ":", " ", "\n", "```",
                             "tool_call", "/tool_call", "function", "parameter", "TOOL_CALLS", "ARGS", "name", "x",
                             "True", "<|python_tag|>", "<｜tool▁sep｜>", "<｜tool▁call▁end｜>", "</function>"};
    const QStringList openings{"<tool_call>", "<function=", "[TOOL_CALLS]", "<｜tool▁call▁begin｜>"};
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    QRandomGenerator random(20250107);
    int withoutMarkers = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // The upper bound is exclusive, so a text has 1 to 29 pieces.
        const int count = random.bounded(1, 30);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        // Searched in the finished text, as a marker may have come together from several pieces.
        // Texts that have one may give problems; for the others a single problem fails the test.
        const bool marked = std::any_of(openings.begin(), openings.end(), [&](const QString& m) { return text.contains(m); });
        withoutMarkers += !marked;
        for (const ParsedToolCall& call : ToolExecutor::parseAllToolCalls(text))
            ASSERT_TRUE(marked || call.problem.isEmpty()) << text.toStdString() << "\n  problem: " << call.problem.toStdString();
    }
    // Guards against an empty proof: if most of the 20,000 texts held a marker, the check above
    // would hardly test anything. More than half must be without one.
    EXPECT_GT(withoutMarkers, 10000);
}

// Megabytes of the markers the readers look for, repeated, unclosed and nested: each must
// be read in one pass (a rescan per marker would not finish within the test time-out).
TEST(ToolCallParsing, NestedObjectsThatNeverDecodeFinish)
{
    // Every object names a tool and none decodes (each a comma short at its end).
    const int depth = 200000;
    // At depth 2 the text is {"name":"x","a":{"name":"x","a":1,},}, where the comma before each
    // closing brace breaks strict JSON. The full text has 200,000 levels and about 3.6 million
    // characters, so trying each inner object afresh over the rest would take quadratic time, and
    // recursing once per level could exhaust the stack.
    const QString text = QString("{\"name\":\"x\",\"a\":").repeated(depth) + "1" + QString(",}").repeated(depth);
    // Empty means no problems either, since the text holds none of the tagged markers.
    EXPECT_TRUE(ToolExecutor::parseAllToolCalls(text).isEmpty());
}

TEST(TaggedToolCalls, HostileTextsFinish)
{
    const qsizetype size = 4 * 1024 * 1024;
    // The division rounds down, so the text stays at or just under 4,194,304 characters:
    // "<tool_call>" with its 11 characters is repeated 381,300 times.
    const auto repeated = [&](const QString& piece) { return piece.repeated(size / piece.size()); };
    const struct {
        const char* label;
        QString text;
        // Counts entries after equal ones are merged, problems included. That is why hundreds of
        // thousands of identical good calls give 1, and the alternating f and g calls give 2. Rows
        // with 0 are those where the text never gets as far as a recognisable call, such as a bare
        // [TOOL_CALLS] or an unfinished Python list.
        qsizetype calls;
    } cases[]{
        {"<tool_call>", repeated("<tool_call>"), 1}, // one problem, the same each time
        {"<tool_call> and a quote", repeated("<tool_call>{'"), 1},
        {"closed empty blocks", repeated("<tool_call></tool_call>"), 1},
        {"[TOOL_CALLS]", repeated("[TOOL_CALLS]"), 0},
        {"[TOOL_CALLS] with broken arguments", repeated("[TOOL_CALLS]x[ARGS]{\""), 1},
        {"[TOOL_CALLS] before endless braces", "[TOOL_CALLS]x[ARGS]" + QString(size, u'{'), 1},
        {"[f(", repeated("[f("), 0},
        {"[f(a=[ on one line", "[f(a=" + QString(size, u'['), 0},
        {"nested {'a': [", repeated("{'a': ["), 0},
        {"nested {'a': [ in a block", "<tool_call>" + repeated("{'a': ["), 1},
        {"nested {'a': [ in a pythonic call", "[f(a=" + repeated("{'a': [") + ")]", 0},
        {"<function=", repeated("<function=a>"), 1},
        {"unclosed parameters", repeated("<function=a><parameter=x>"), 1},
        {"DeepSeek call blocks", repeated("<｜tool▁call▁begin｜>"), 1},
        {"DeepSeek separators", "<｜tool▁call▁begin｜>" + repeated("<｜tool▁sep｜>"), 1},
        {"many good calls", repeated("<function=f>{\"a\": 1}</function>\n[TOOL_CALLS]g[ARGS]{}\n"), 2},
        {"many lines of pythonic calls", repeated("[f(a='x', b=[1, 2])]\n"), 1},
    };
    // There is no time check here; a reader that rescans the text would show up by running into
    // the test time-out.
    for (const auto& c : cases)
        EXPECT_EQ(ToolExecutor::parseAllToolCalls(c.text).size(), c.calls) << c.label;
}
