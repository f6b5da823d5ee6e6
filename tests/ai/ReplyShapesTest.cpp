// Replies in the shapes the providers document and their servers really send, each
// through the real client over HTTP on 127.0.0.1: what the reply says, the calls it
// makes, whether it was cut off or refused, and the reasoning kept apart.

#include "OllamaServers.h"

#include "services/ai/AnthropicChatClient.h"
#include "services/ai/OllamaChatClient.h"
#include "services/ai/OpenAIChatClient.h"
#include "services/ai/ToolsInPrompt.h"
#include "support/FakeModelProviders.h"

#include <QJsonArray>

using namespace std::chrono_literals;

namespace {

// The system message has to stay first and keep its wording: the prompt-fallback test below reads
// the first message of the repeated request and expects it to start with "You are a coding agent."
const AIMessages kShapeConversation{{{"role", "system"}, {"content", "You are a coding agent."}},
                                    {{"role", "user"}, {"content", "Make notes.md"}}};

// Builds one definition in OpenAI's function format. The same format is handed to all three
// clients, Anthropic's included, so no test converts the catalogue itself. The schema has no
// "required" list, so a call that leaves out a property still fits it.
QJsonObject toolDefinition(const QString& name, const QJsonObject& properties)
{
    return {{"type", "function"},
            {"function", QJsonObject{{"name", name},
                                     {"description", "Tool " + name},
                                     {"parameters", QJsonObject{{"type", "object"}, {"properties", properties}}}}}};
}

// The catalogue offered in every turn below.
QJsonArray shapeTools()
{
    // One string schema serves for all the properties, so the expected arguments in the tables are
    // objects of plain strings.
    const QJsonObject text{{"type", "string"}};
    // The names matter as much as the schemas. A call written as plain text counts as a call when
    // it names one of these tools: {"name": "read_file", ...} becomes a call, while {"name":
    // "Science Fair", ...} stays an answer. Renaming a tool here means renaming it in the reply
    // bodies too.
    return {toolDefinition("read_file", {{"path", text}}),
            toolDefinition("write_file", {{"path", text}, {"content", text}}),
            toolDefinition("get_weather", {{"location", text}, {"unit", text}})};
}

// One call the client should report. The default for the last field lets a case write just
// {"read_file", {{"path", "a.txt"}}} for a call that can run.
struct ExpectedCall {
    QString name;
    QJsonObject arguments;
    // False means the call must still be listed in the reply, but with a problem text that keeps
    // it from being run. Its arguments are then not compared, so the {} in such cases says nothing
    // about what the client leaves there.
    bool runnable = true;
};

// One table row. The rows are filled by position, so reordering these fields or adding one in the
// middle changes what the existing rows mean. With the defaults, a plain answer needs just the
// first three values and then also demands no calls, a complete end and no reasoning.
struct ReplyShape {
    const char* what; // and where the shape is documented
    // The raw bytes the fake server sends. expectShape does not read this field, which is why the
    // streaming tests, which queue their bytes themselves, leave it "".
    const char* body;
    // The text expected once reasoning has been taken out. It is "" when the text came beside a
    // native call, because that text is expected under reasoning, but a call written in the text
    // itself leaves the content as it was.
    QString content;
    // In the order the reply must list them; expectShape compares by position.
    QList<ExpectedCall> calls = {};
    // Tells a reply that ended by itself from one cut at a limit, one refused, and one whose
    // stream stopped before its closing event.
    AIReplyEnd end = AIReplyEnd::complete;
    // Compared in every case, so leaving it out asserts that no reasoning was found.
    QString reasoning = {};
};

// Checks one outcome against its row. A failed ASSERT returns from this helper alone, not from the
// test that called it, so the loops below go on to the next shape and one run reports all the rows
// that fail.
void expectShape(const ReplyShape& shape, const AIOutcome<AIChatResult>& outcome)
{
    // All rows fail on the same lines of this helper, so without the trace a failure would not say
    // which reply shape caused it.
    SCOPED_TRACE(shape.what);
    // Has to come before value(), since a failed outcome has no reply to look at; the error text
    // is printed instead.
    ASSERT_TRUE(outcome.ok()) << outcome.error().description.toStdString();
    const AIChatResult& reply = outcome.value();
    EXPECT_EQ(reply.content, shape.content);
    EXPECT_EQ(reply.end, shape.end);
    EXPECT_EQ(reply.reasoning, shape.reasoning);
    // An ASSERT because the loop indexes both lists by the expected count; a shorter reply list
    // would be read past its end.
    ASSERT_EQ(reply.toolCalls.size(), shape.calls.size());
    for (qsizetype i = 0; i < shape.calls.size(); ++i) {
        EXPECT_EQ(reply.toolCalls[i].name, shape.calls[i].name);
        // For a call cut in the middle there are no meaningful arguments to compare, so only its
        // name and its problem are checked.
        if (shape.calls[i].runnable) {
            EXPECT_EQ(reply.toolCalls[i].arguments, shape.calls[i].arguments);
        }
        // Works in both directions: a runnable call must carry no problem, and one that must not
        // run has to carry one. For write_file cut at the length limit, isEmpty() must be false,
        // to match runnable == false.
        EXPECT_EQ(reply.toolCalls[i].problem.isEmpty(), shape.calls[i].runnable) << reply.toolCalls[i].problem.toStdString();
    }
    // The first call that can run is the one the result names.
    const auto first = std::find_if(shape.calls.cbegin(), shape.calls.cend(),
                                    [](const ExpectedCall& call) { return call.runnable; });
    // With no runnable call the name must be unset, not an empty string. Two get_weather calls
    // give "get_weather"; a single cut-off write_file gives nullopt. The explicit optional gives
    // both branches of the conditional a common type.
    EXPECT_EQ(reply.toolName, first == shape.calls.cend() ? std::nullopt : std::optional<QString>(first->name));
}

// Adds a server for the OpenAI-style and Anthropic clients beside the `local` one that the Ollama
// turns go to. GoogleTest builds a new fixture object for each test, so replies queued on
// `provider` do not carry over into the next one.
class ReplyShapesTest : public OllamaServersFixture {
protected:
    void SetUp() override
    {
        OllamaServersFixture::SetUp();
        // Which models refused native tools is remembered outside any single client call. A
        // leftover entry would make a turn start with the tools in the prompt, and the test that
        // counts two requests would then see one.
        ToolsInPrompt::forgetAll();
    }
    // Clears the memory again so that tests run later in the same process do not inherit the
    // refusals provoked here.
    void TearDown() override { ToolsInPrompt::forgetAll(); }

    FakeHttpServer provider;
};

} // namespace

// Runs each row as a separate turn: its body is queued, the client asks, and the parsed result is
// compared. The rows pair up near neighbours on purpose of contrast, such as bad arguments with
// finish_reason "length" and with "tool_calls": both calls are unrunnable, but just the first
// reply counts as cut off.
TEST_F(ReplyShapesTest, OpenAICompatibleReplies)
{
    // The bodies are raw strings, so \n and \" in them are JSON escapes that the client's parser
    // has to resolve; the line breaks in the source fall between JSON tokens, where they are
    // harmless. Expected texts are trimmed: "\n\nHello there, ..." must come back as "Hello there,
    // ...". An opened but unclosed <think> outranks the server's "stop": everything after the tag
    // is reasoning, the content is empty and the end is cutOff. A call quoted inside a closed
    // <think> block is not a call.
    const QList<ReplyShape> shapes{
        {"plain answer (OpenAI chat completions reference, with refusal null)",
         R"({"id":"chatcmpl-123","object":"chat.completion","created":1677652288,"model":"gpt-4o-mini",
             "choices":[{"index":0,"message":{"role":"assistant","content":"\n\nHello there, how may I assist you today?",
             "refusal":null},"logprobs":null,"finish_reason":"stop"}],"usage":{"prompt_tokens":9,"completion_tokens":12}})",
         "Hello there, how may I assist you today?"},
        {"parallel tool calls, content null (OpenAI function calling guide)",
         R"({"choices":[{"index":0,"message":{"role":"assistant","content":null,"tool_calls":[
             {"id":"call_1","type":"function","function":{"name":"get_weather","arguments":"{\"location\": \"Paris, France\"}"}},
             {"id":"call_2","type":"function","function":{"name":"get_weather","arguments":"{\"location\": \"Bogotá, Colombia\"}"}}]},
             "finish_reason":"tool_calls"}]})",
         "",
         {{"get_weather", {{"location", "Paris, France"}}}, {"get_weather", {{"location", "Bogotá, Colombia"}}}}},
        {"tool call with an empty id and no content key (Gemini's OpenAI-compatible endpoint)",
         R"({"choices":[{"finish_reason":"tool_calls","index":0,"message":{"role":"assistant","tool_calls":[
             {"function":{"arguments":"{\"location\":\"Chicago, IL\"}","name":"get_weather"},"id":"","type":"function"}]}}]})",
         "",
         {{"get_weather", {{"location", "Chicago, IL"}}}}},
        {"answer cut at the length limit (finish_reason length)",
         R"({"choices":[{"index":0,"message":{"role":"assistant","content":"{\""},"finish_reason":"length"}]})",
         "{\"", {}, AIReplyEnd::cutOff},
        {"tool call whose arguments were cut at the length limit",
         R"({"choices":[{"index":0,"message":{"role":"assistant","content":null,"tool_calls":[
             {"id":"call_9","type":"function","function":{"name":"write_file","arguments":"{\"path\": \"notes.md\", \"content\": \"# No"}}]},
             "finish_reason":"length"}]})",
         "", {{"write_file", {}, false}}, AIReplyEnd::cutOff},
        {"arguments that are no JSON, not cut off: answered, never run with no arguments",
         R"({"choices":[{"message":{"role":"assistant","tool_calls":[
             {"id":"c","type":"function","function":{"name":"read_file","arguments":"path=a.txt"}}]},"finish_reason":"tool_calls"}]})",
         "", {{"read_file", {}, false}}},
        {"refusal with content null (OpenAI structured outputs guide)",
         R"({"choices":[{"index":0,"message":{"role":"assistant","content":null,
             "refusal":"I'm sorry, I cannot assist with that request."},"finish_reason":"stop"}]})",
         "I'm sorry, I cannot assist with that request.", {}, AIReplyEnd::refused},
        {"content filter (finish_reason content_filter, Azure-style)",
         R"({"choices":[{"index":0,"message":{"role":"assistant","content":null},"finish_reason":"content_filter"}]})",
         "The provider's content filter stopped the reply.", {}, AIReplyEnd::refused},
        {"reasoning_content beside the answer (DeepSeek reasoning model API)",
         R"({"choices":[{"index":0,"message":{"role":"assistant","reasoning_content":"9.11 vs 9.8: compare tenths.",
             "content":"9.8 is greater."},"finish_reason":"stop"}]})",
         "9.8 is greater.", {}, AIReplyEnd::complete, "9.11 vs 9.8: compare tenths."},
        {"reasoning field (OpenRouter reasoning tokens, Groq's parsed format)",
         R"({"choices":[{"message":{"role":"assistant","content":"Done thinking.","reasoning":"First, list files."},
             "finish_reason":"stop"}]})",
         "Done thinking.", {}, AIReplyEnd::complete, "First, list files."},
        {"<think> block in content (Groq raw reasoning format, DeepSeek-R1 on routers)",
         R"({"choices":[{"message":{"role":"assistant","content":"<think>\nThe user wants a file. {\"name\": \"read_file\", \"arguments\": {\"path\": \"x\"}} maybe?\n</think>\n\nHere is the plan."},
             "finish_reason":"stop"}]})",
         "Here is the plan.", {}, AIReplyEnd::complete,
         "The user wants a file. {\"name\": \"read_file\", \"arguments\": {\"path\": \"x\"}} maybe?"},
        {"cut off inside <think> (QwQ on a router, length limit)",
         R"({"choices":[{"message":{"role":"assistant","content":"<think>\nOkay, the user wants notes. Let me"},
             "finish_reason":"length"}]})",
         "", {}, AIReplyEnd::cutOff, "Okay, the user wants notes. Let me"},
        {"unclosed <think> though the server said stop: still no answer",
         R"({"choices":[{"message":{"role":"assistant","content":"<think>I am still"},"finish_reason":"stop"}]})",
         "", {}, AIReplyEnd::cutOff, "I am still"},
        {"a JSON answer with a name is the answer, not a call",
         R"({"choices":[{"message":{"role":"assistant","content":"{\"name\": \"Science Fair\", \"date\": \"2025-05-01\", \"arguments\": {\"room\": 4}}"},
             "finish_reason":"stop"}]})",
         R"({"name": "Science Fair", "date": "2025-05-01", "arguments": {"room": 4}})"},
        {"a call of an offered tool written in the text (no finish_reason)",
         R"({"choices":[{"message":{"role":"assistant","content":"{\"name\": \"read_file\", \"arguments\": {\"path\": \"a.txt\"}}"}}]})",
         R"({"name": "read_file", "arguments": {"path": "a.txt"}})", {{"read_file", {{"path", "a.txt"}}}}},
        {"content as a list of parts with a thinking part (Mistral reasoning models)",
         R"({"choices":[{"message":{"role":"assistant","content":[{"type":"thinking","thinking":[{"type":"text","text":"Plan it."}]},
             {"type":"text","text":"Planned."}]},"finish_reason":"stop"}]})",
         "Planned.", {}, AIReplyEnd::complete, "Plan it."},
        {"an entry without the function wrapper (llama.cpp server README, older builds)",
         R"({"choices":[{"message":{"role":"assistant","content":null,"tool_calls":[
             {"id":"call_7","type":"function","name":"read_file","arguments":"{\"path\": \"a.txt\"}"}]},"finish_reason":"tool_calls"}]})",
         "", {{"read_file", {{"path", "a.txt"}}}}},
        {"an entry that names no tool is answered, never run",
         R"({"choices":[{"message":{"role":"assistant","content":null,"tool_calls":[
             {"id":"call_8","type":"function","arguments":"{}"}]},"finish_reason":"tool_calls"}]})",
         "", {{"", {}, false}}},
        {"text beside a native call is the model's thinking",
         R"({"choices":[{"message":{"role":"assistant","content":"I'll read it first.","tool_calls":[
             {"id":"c1","type":"function","function":{"name":"read_file","arguments":"{\"path\":\"a\"}"}}]},"finish_reason":"tool_calls"}]})",
         "", {{"read_file", {{"path", "a"}}}}, AIReplyEnd::complete, "I'll read it first."},
    };
    // The rows share one server but no conversation state: each turn sends the same two messages
    // and the same tools.
    for (const ReplyShape& shape : shapes) {
        // Must be queued before the client call, which returns just when the reply has been read.
        provider.enqueue("POST", "/v1/chat/completions", FakeHttpServer::json(shape.body));
        // The client appends /chat/completions to the address it is given, so "/v1" has to be part
        // of that address for the request to meet the queued path.
        expectShape(shape, AIClient::openAIChat(provider.baseUrl() + "/v1", "m", "k", AgentMode::fast,
                                                kShapeConversation, shapeTools(), {}));
    }
}

// Anthropic sends a list of typed blocks, so the client has to sort them: text to the content,
// thinking to the reasoning, tool_use to the calls. The rows check that sorting together with how
// each stop_reason maps to an end.
TEST_F(ReplyShapesTest, AnthropicReplies)
{
    // In the max_tokens row with a tool_use, the input {"path":"n.md"} is valid JSON and still
    // must not run: the stop reason alone shows that it may be incomplete, here lacking the
    // content to write. A redacted_thinking block adds nothing to the reasoning. A refusal with an
    // empty block list gets a fixed sentence, so the content is not left blank.
    const QList<ReplyShape> shapes{
        {"plain answer (Messages API reference)",
         R"({"id":"msg_013Zva2CMHLNnXjNJJKqJ2EF","type":"message","role":"assistant","model":"claude-sonnet-4-5",
             "content":[{"type":"text","text":"Hi! My name is Claude."}],"stop_reason":"end_turn","stop_sequence":null,
             "usage":{"input_tokens":2095,"output_tokens":503}})",
         "Hi! My name is Claude."},
        {"text then tool_use (tool use guide)",
         R"({"id":"msg_01Aq9w938a90dw8q","model":"claude-sonnet-4-5","stop_reason":"tool_use","role":"assistant",
             "content":[{"type":"text","text":"I'll check the current weather in San Francisco for you."},
             {"type":"tool_use","id":"toolu_01A09q90qw90lq917835lq9","name":"get_weather","input":{"location":"San Francisco, CA","unit":"celsius"}}]})",
         "", {{"get_weather", {{"location", "San Francisco, CA"}, {"unit", "celsius"}}}}, AIReplyEnd::complete,
         "I'll check the current weather in San Francisco for you."},
        {"parallel tool use: every call kept in order",
         R"({"role":"assistant","stop_reason":"tool_use","content":[
             {"type":"tool_use","id":"toolu_1","name":"read_file","input":{"path":"a.txt"}},
             {"type":"tool_use","id":"toolu_2","name":"read_file","input":{"path":"b.txt"}},
             {"type":"tool_use","id":"toolu_3","name":"write_file","input":{"path":"c.txt","content":"x"}}]})",
         "",
         {{"read_file", {{"path", "a.txt"}}}, {"read_file", {{"path", "b.txt"}}},
          {"write_file", {{"path", "c.txt"}, {"content", "x"}}}}},
        {"cut at max_tokens",
         R"({"role":"assistant","content":[{"type":"text","text":"Here is the first part of"}],"stop_reason":"max_tokens"})",
         "Here is the first part of", {}, AIReplyEnd::cutOff},
        {"tool_use cut at max_tokens is never run",
         R"({"role":"assistant","content":[{"type":"tool_use","id":"toolu_4","name":"write_file","input":{"path":"n.md"}}],
             "stop_reason":"max_tokens"})",
         "", {{"write_file", {}, false}}, AIReplyEnd::cutOff},
        {"extended thinking block before the answer",
         R"({"role":"assistant","content":[{"type":"thinking","thinking":"Let me analyze this step by step...","signature":"WaUjzkyp"},
             {"type":"redacted_thinking","data":"EmwKAhgB"},{"type":"text","text":"Based on my analysis..."}],"stop_reason":"end_turn"})",
         "Based on my analysis...", {}, AIReplyEnd::complete, "Let me analyze this step by step..."},
        {"refusal stop reason with no text",
         R"({"role":"assistant","content":[],"stop_reason":"refusal"})",
         "The model declined to answer this request.", {}, AIReplyEnd::refused},
    };
    for (const ReplyShape& shape : shapes) {
        // Here the client adds the whole /v1/messages itself, so the address passed below is the
        // bare server address, unlike in the OpenAI-style test.
        provider.enqueue("POST", "/v1/messages", FakeHttpServer::json(shape.body));
        expectShape(shape, AIClient::anthropicChat(provider.baseUrl(), "claude", "k", AgentMode::fast,
                                                   kShapeConversation, shapeTools(), {}));
    }
}

// Ollama differs from the OpenAI form in two ways that matter here: arguments arrive as a JSON
// object, not as a string holding JSON, and the end is told by done and done_reason.
TEST_F(ReplyShapesTest, OllamaReplies)
{
    // Several rows have "done":true without a done_reason and must count as complete. An empty
    // <think> block is removed and leaves the reasoning empty. In the last row the <tool_call>
    // text yields a read_file call and also stays in the content, tags included.
    const QList<ReplyShape> shapes{
        {"plain answer (Ollama API: chat, non-streaming)",
         R"({"model":"llama3.2","created_at":"2023-12-12T14:13:43.416799Z","message":{"role":"assistant",
             "content":"Hello! How are you today?"},"done":true,"total_duration":5191566416,"done_reason":"stop"})",
         "Hello! How are you today?"},
        {"two native tool calls with object arguments (Ollama API: chat request with tools)",
         R"({"model":"llama3.2","message":{"role":"assistant","content":"","tool_calls":[
             {"function":{"name":"get_weather","arguments":{"location":"Paris, FR","unit":"celsius"}}},
             {"function":{"index":1,"name":"read_file","arguments":{"path":"a.txt"}}}]},"done_reason":"stop","done":true})",
         "",
         {{"get_weather", {{"location", "Paris, FR"}, {"unit", "celsius"}}}, {"read_file", {{"path", "a.txt"}}}}},
        {"thinking field (Ollama thinking models)",
         R"({"model":"deepseek-r1","message":{"role":"assistant","content":"4","thinking":"2 plus 2 is 4."},"done":true,"done_reason":"stop"})",
         "4", {}, AIReplyEnd::complete, "2 plus 2 is 4."},
        {"empty think block qwen3 writes with thinking off",
         R"({"model":"qwen3:8b","message":{"role":"assistant","content":"<think>\n\n</think>\n\nHello!"},"done":true})",
         "Hello!"},
        {"deepseek-r1 reasoning in the content",
         R"({"model":"deepseek-r1:14b","message":{"role":"assistant","content":"<think>\nThey want notes.\n</think>\n\nI wrote the notes."},"done":true})",
         "I wrote the notes.", {}, AIReplyEnd::complete, "They want notes."},
        {"done_reason length",
         R"({"model":"llama3.2","message":{"role":"assistant","content":"The list: 1."},"done":true,"done_reason":"length"})",
         "The list: 1.", {}, AIReplyEnd::cutOff},
        {"a Hermes call in the text when the template does not parse it",
         R"({"model":"qwen2.5-coder:7b","message":{"role":"assistant","content":"<tool_call>\n{\"name\": \"read_file\", \"arguments\": {\"path\": \"a.txt\"}}\n</tool_call>"},"done":true})",
         "<tool_call>\n{\"name\": \"read_file\", \"arguments\": {\"path\": \"a.txt\"}}\n</tool_call>",
         {{"read_file", {{"path", "a.txt"}}}}},
    };
    for (const ReplyShape& shape : shapes) {
        local.enqueue("POST", "/api/chat", FakeHttpServer::json(shape.body));
        // The requested model is the same in every row while the "model" in the bodies varies, so
        // the parsing must depend on the shape of the reply and not on the model name.
        expectShape(shape, AIClient::ollamaChat(local.baseUrl(), "llama3.2", AgentMode::fast, kShapeConversation,
                                                shapeTools(), {}, nullptr, 60s));
    }
}

// The client gets many JSON pieces where it asked for one object and must join them into the same
// result a whole reply would give. Each body below also splits a text or an argument string in the
// middle, so reading just the first or the last piece would fail.
TEST_F(ReplyShapesTest, StreamedBodiesAreReadAsTheWholeReply)
{
    // A proxy, or a server that ignores "stream": false, answers in the streamed form.
    const QByteArray ollamaLines
        = "{\"model\":\"qwen3\",\"message\":{\"role\":\"assistant\",\"content\":\"\",\"thinking\":\"Two \"},\"done\":false}\n"
          "{\"model\":\"qwen3\",\"message\":{\"role\":\"assistant\",\"content\":\"Hel\",\"thinking\":\"files.\"},\"done\":false}\n"
          "{\"model\":\"qwen3\",\"message\":{\"role\":\"assistant\",\"content\":\"lo\"},\"done\":false}\n"
          "{\"model\":\"qwen3\",\"message\":{\"role\":\"assistant\",\"content\":\"\"},\"done\":true,\"done_reason\":\"length\"}\n";
    // Queued with the same helper as the whole replies, so nothing in this test marks the body as
    // a stream; the lines themselves have to show it.
    local.enqueue("POST", "/api/chat", FakeHttpServer::json(ollamaLines));
    // "Hel" + "lo" gives the content and "Two " + "files." the reasoning, so pieces must be joined
    // before trimming or the space would be lost. The last line has no text but carries
    // done_reason "length", which makes the end cutOff.
    expectShape({"Ollama's streamed lines (the API's default form)", "", "Hello", {}, AIReplyEnd::cutOff, "Two files."},
                AIClient::ollamaChat(local.baseUrl(), "qwen3", AgentMode::fast, kShapeConversation, shapeTools(), {},
                                     nullptr, 60s));

    // The call's name and id come once, with empty arguments; the later pieces carry just index 0
    // to show where they belong. {"pa and th": "a"} are each invalid JSON and parse only when
    // joined, to {"path": "a"}. The usage chunk after the finish_reason has an empty choices list,
    // which must neither be indexed nor undo the end already seen.
    const QByteArray openAIEvents
        = "data: {\"choices\":[{\"index\":0,\"delta\":{\"role\":\"assistant\",\"content\":\"Let me \"}}]}\n\n"
          "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"look.\"}}]}\n\n"
          "data: {\"choices\":[{\"index\":0,\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"call_1\",\"type\":\"function\","
          "\"function\":{\"name\":\"read_file\",\"arguments\":\"\"}}]}}]}\n\n"
          "data: {\"choices\":[{\"index\":0,\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"{\\\"pa\"}}]}}]}\n\n"
          "data: {\"choices\":[{\"index\":0,\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"th\\\": \\\"a\\\"}\"}}]}}]}\n\n"
          "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"tool_calls\"}]}\n\n"
          "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":9}}\n\n"
          "data: [DONE]\n\n";
    provider.enqueue("POST", "/v1/chat/completions", FakeHttpServer::json(openAIEvents));
    // "Let me " + "look." stands beside a native call, so it is expected as reasoning with the
    // content empty, as in the unstreamed row.
    expectShape({"OpenAI chat completion chunks (streaming reference)", "", "", {{"read_file", {{"path", "a"}}}},
                 AIReplyEnd::complete, "Let me look."},
                AIClient::openAIChat(provider.baseUrl() + "/v1", "m", "k", AgentMode::fast, kShapeConversation,
                                     shapeTools(), {}));

    // Block 0 is text and block 1 the tool call. The call starts with an empty input, which the
    // two partial_json pieces then fill: {"location": "San Fra and ncisco"} join to San Francisco.
    // The stop_reason is null in message_start and arrives in message_delta, so the end has to be
    // taken from the later event.
    const QByteArray anthropicEvents
        = "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"msg_1\",\"type\":\"message\","
          "\"role\":\"assistant\",\"content\":[],\"stop_reason\":null}}\n\n"
          "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n"
          "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Okay\"}}\n\n"
          "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":0}\n\n"
          "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":1,\"content_block\":{\"type\":\"tool_use\","
          "\"id\":\"toolu_1\",\"name\":\"get_weather\",\"input\":{}}}\n\n"
          "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":1,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{\\\"location\\\": \\\"San Fra\"}}\n\n"
          "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":1,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"ncisco\\\"}\"}}\n\n"
          "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":1}\n\n"
          "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"tool_use\"},\"usage\":{\"output_tokens\":89}}\n\n"
          "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
    provider.enqueue("POST", "/v1/messages", FakeHttpServer::json(anthropicEvents));
    expectShape({"Anthropic message events (streaming messages guide)", "", "",
                 {{"get_weather", {{"location", "San Francisco"}}}}, AIReplyEnd::complete, "Okay"},
                AIClient::anthropicChat(provider.baseUrl(), "claude", "k", AgentMode::fast, kShapeConversation,
                                        shapeTools(), {}));
}

// Covers streams whose closing event is missing, which must not pass for finished replies, and the
// older function_call deltas, which must work like tool_calls.
TEST_F(ReplyShapesTest, StreamsThatStopEarlyOrUseTheOlderCallForm)
{
    // A connection cut mid-stream: no finish_reason, no [DONE]. The partial call must not run.
    provider.enqueue("POST", "/v1/chat/completions",
                     FakeHttpServer::json("data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"Writing \"}}]}\n\n"
                                          "data: {\"choices\":[{\"index\":0,\"delta\":{\"tool_calls\":[{\"index\":0,"
                                          "\"id\":\"c1\",\"type\":\"function\",\"function\":{\"name\":\"write_file\","
                                          "\"arguments\":\"{\\\"path\\\": \\\"no\"}}]}}]}\n\n"));
    // The arguments stop at {"path": "no, so the call is listed but cannot run. The end is
    // stoppedMidStream and not cutOff, because no finish_reason named a limit. "Writing " goes to
    // the reasoning without its trailing space.
    expectShape({"OpenAI chunks cut before their end", "", "", {{"write_file", {}, false}}, AIReplyEnd::stoppedMidStream,
                 "Writing"},
                AIClient::openAIChat(provider.baseUrl() + "/v1", "m", "k", AgentMode::fast, kShapeConversation,
                                     shapeTools(), {}));

    // OpenAI's pre-tool_calls streaming form, still sent by some gateways.
    provider.enqueue("POST", "/v1/chat/completions",
                     FakeHttpServer::json("data: {\"choices\":[{\"delta\":{\"role\":\"assistant\",\"function_call\":"
                                          "{\"name\":\"read_file\",\"arguments\":\"\"}}}]}\n\n"
                                          "data: {\"choices\":[{\"delta\":{\"function_call\":{\"arguments\":\"{\\\"path\\\"\"}}}]}\n\n"
                                          "data: {\"choices\":[{\"delta\":{\"function_call\":{\"arguments\":\": \\\"a\\\"}\"}}}]}\n\n"
                                          "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"function_call\"}]}\n\n"
                                          "data: [DONE]\n\n"));
    // These deltas carry neither an index nor an id, so the pieces can be joined only because this
    // form has a single call: {"path" and : "a"} make {"path": "a"}. finish_reason "function_call"
    // counts as a normal end.
    expectShape({"streamed delta.function_call (OpenAI's legacy functions API)", "", "", {{"read_file", {{"path", "a"}}}}},
                AIClient::openAIChat(provider.baseUrl() + "/v1", "m", "k", AgentMode::fast, kShapeConversation,
                                     shapeTools(), {}));

    // Ollama's lines without the final "done" one, and Anthropic's events without message_stop.
    local.enqueue("POST", "/api/chat",
                  FakeHttpServer::json("{\"message\":{\"role\":\"assistant\",\"content\":\"Hel\"},\"done\":false}\n"
                                       "{\"message\":{\"role\":\"assistant\",\"content\":\"lo\"},\"done\":false}\n"));
    // The text received so far is kept, so a caller still gets "Hello" along with the sign that
    // more was to come.
    expectShape({"Ollama's lines cut before done", "", "Hello", {}, AIReplyEnd::stoppedMidStream},
                AIClient::ollamaChat(local.baseUrl(), "qwen3", AgentMode::fast, kShapeConversation, shapeTools(), {},
                                     nullptr, 60s));
    provider.enqueue("POST", "/v1/messages",
                     FakeHttpServer::json("event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"m\","
                                          "\"type\":\"message\",\"role\":\"assistant\",\"content\":[]}}\n\n"
                                          "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
                                          "\"content_block\":{\"type\":\"text\",\"text\":\"Par\"}}\n\n"));
    // "Par" stands in content_block_start itself and no delta follows, so the text a block opens
    // with has to be counted too.
    expectShape({"Anthropic events cut before message_stop", "", "Par", {}, AIReplyEnd::stoppedMidStream},
                AIClient::anthropicChat(provider.baseUrl(), "claude", "k", AgentMode::fast, kShapeConversation,
                                        shapeTools(), {}));
}

// An empty body must be an error, not a successful reply with empty content, which a caller could
// take for the model having nothing to say.
TEST_F(ReplyShapesTest, AnEmptyBodyIsAnEmptyReply)
{
    // Providers under load document a 200 with no body; each client says so plainly.
    provider.enqueue("POST", "/v1/chat/completions", FakeHttpServer::json(""));
    auto outcome = AIClient::openAIChat(provider.baseUrl() + "/v1", "m", "k", AgentMode::fast, kShapeConversation,
                                        shapeTools(), {});
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().description, "The server sent an empty reply (no body)");
    // A body of nothing but a line break has to be treated like one of zero bytes, with the same
    // message.
    local.enqueue("POST", "/api/chat", FakeHttpServer::json("\n"));
    outcome = AIClient::ollamaChat(local.baseUrl(), "qwen3", AgentMode::fast, kShapeConversation, shapeTools(), {},
                                   nullptr, 60s);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().description, "The server sent an empty reply (no body)");
}

// One chat call here makes two requests: the first offers the tools natively and is refused, the
// second describes them in the system message. The refusal is then remembered, which the last part
// checks with a second turn.
TEST_F(ReplyShapesTest, AModelWithoutToolSupportGetsThemInItsPrompt)
{
    // Ollama's answer to tools for a model whose template has none.
    local.enqueue("POST", "/api/chat",
                  FakeModelProviders::errorReply(
                      400, R"({"error":"registry.ollama.ai/library/deepseek-r1:14b does not support tools"})"));
    // The queued error answers the first request; this standing reply answers those after it, both
    // the repeat within the first turn and the single request of the second.
    local.setReply("POST", "/api/chat",
                   FakeModelProviders::ollamaChat(
                       "<think>\nI should write it.\n</think>\n<tool_call>\n{\"name\": \"write_file\", \"arguments\": "
                       "{\"path\": \"notes.md\", \"content\": \"# Notes\"}}\n</tool_call>"));

    const auto first = AIClient::ollamaChat(local.baseUrl(), "deepseek-r1:14b", AgentMode::fast, kShapeConversation,
                                            shapeTools(), {}, nullptr, 60s);
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    ASSERT_EQ(first.value().toolCalls.size(), 1);
    // Reaching these arguments takes two steps: the <think> block is split off as reasoning, then
    // the <tool_call> in the remaining text is parsed as if the model had made a native call.
    EXPECT_EQ(first.value().toolCalls.first().arguments,
              (QJsonObject{{"path", "notes.md"}, {"content", "# Notes"}}));
    EXPECT_EQ(first.value().reasoning, "I should write it.");

    const auto requests = local.requests("POST", "/api/chat");
    // Exactly two, so the refusal is followed by one repeat and no more. It is an ASSERT because
    // both entries are indexed next.
    ASSERT_EQ(requests.size(), 2);
    // Shows that native tools were tried first and that the fallback came from the server's
    // answer.
    EXPECT_TRUE(bodyOf(requests[0]).contains("tools"));
    const QJsonObject retry = bodyOf(requests[1]);
    EXPECT_FALSE(retry.contains("tools"));
    // The tool description is added to the existing system message, behind the original text, so
    // the agent's own instructions stay in front.
    const QString system = retry["messages"].toArray().first().toObject()["content"].toString();
    EXPECT_TRUE(system.startsWith("You are a coding agent.")) << system.toStdString();
    EXPECT_TRUE(system.contains("<tool_call>"));
    // Checks the start of the entry for one tool, so the model is told the names it may call and
    // not just the <tool_call> format.
    EXPECT_TRUE(system.contains("- write_file(")) << system.toStdString();

    // Remembered: the next turn goes straight to the described tools.
    local.clearRequests();
    // Same server and same model name as before, so this shows that the memory works for that pair
    // and says nothing about other models.
    ASSERT_TRUE(AIClient::ollamaChat(local.baseUrl(), "deepseek-r1:14b", AgentMode::fast, kShapeConversation,
                                     shapeTools(), {}, nullptr, 60s)
                    .ok());
    // One request means the refused attempt was not repeated; the next check shows that this one
    // already went without native tools.
    ASSERT_EQ(local.requests("POST", "/api/chat").size(), 1);
    EXPECT_FALSE(bodyOf(local.requests("POST", "/api/chat").first()).contains("tools"));
}

// The same fallback in the OpenAI-style client. The refusal looks quite different: it does not
// name the model, and its message stands at the top level where "error" is just a string.
TEST_F(ReplyShapesTest, AnOpenAICompatibleServerWithoutToolSupportToo)
{
    // vLLM without its tool parser.
    provider.enqueue("POST", "/v1/chat/completions",
                     FakeModelProviders::errorReply(
                         400, R"({"object":"error","message":"\"auto\" tool choice requires --enable-auto-tool-choice and --tool-call-parser to be set","type":"BadRequestError","code":400})"));
    // The reply is bare JSON without <tool_call> tags, so it also checks that after the fallback
    // an offered tool named in plain text is recognised.
    provider.setReply("POST", "/v1/chat/completions",
                      FakeModelProviders::openAIText("{\"name\": \"read_file\", \"arguments\": {\"path\": \"a\"}}"));
    const auto outcome = AIClient::openAIChat(provider.baseUrl() + "/v1", "m", "", AgentMode::fast,
                                              kShapeConversation, shapeTools(), {});
    ASSERT_TRUE(outcome.ok()) << outcome.error().description.toStdString();
    EXPECT_EQ(outcome.value().toolName, "read_file");
    // Taken without a method or path filter, so the count of two also rules out extra requests to
    // other paths of this server.
    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(bodyOf(requests[1]).contains("tools"));
    // tool_choice has to go together with the tools, since the server's complaint is about the
    // tool choice itself.
    EXPECT_FALSE(bodyOf(requests[1]).contains("tool_choice"));
}

// Checks what a user or a retry loop can learn from a failure: the message, whether it is a key or
// a rate problem, and how many seconds to wait.
TEST_F(ReplyShapesTest, ErrorsNameTheirCause)
{
    // A rejected key names the provider, quotes it and says where the key is set.
    provider.enqueue("POST", "/openai/v1/chat/completions",
                     FakeModelProviders::errorReply(
                         401, R"({"error":{"message":"Invalid API Key","type":"invalid_request_error","code":"invalid_api_key"}})"));
    // Both strings end up word for word in the error message below, the first as its subject and
    // the second as the place to look.
    const AIKeyOwner groq{"Groq (FREE, fast)", "Settings → Models → Frontier Model → API key"};
    // nullopt in place of the catalogue makes this a turn without tools, so the tool fallback
    // plays no part in the errors.
    auto outcome = AIClient::openAIChat(provider.baseUrl() + "/openai/v1", "m", "gsk-x", AgentMode::fast,
                                        kShapeConversation, std::nullopt, {}, nullptr, groq);
    ASSERT_FALSE(outcome.ok());
    // Put together from the owner's name, the HTTP status, the provider's own message and the
    // settings path. The comparison is exact, so any change to the wording in the client has to be
    // made here as well.
    EXPECT_EQ(outcome.error().description,
              "Groq (FREE, fast) rejected the API key (HTTP 401: Invalid API Key) — check Settings → Models → "
              "Frontier Model → API key");
    EXPECT_TRUE(AIClient::isAuthFailure(outcome.error()));

    // A rate limit carries the wait the provider asked for.
    FakeHttpServer::Reply limited
        = FakeModelProviders::errorReply(429, R"({"error":{"message":"Rate limit reached for model","code":"rate_limit_exceeded"}})");
    // The wait is given in the header alone; the body of this reply holds no number to fall back
    // on.
    limited.headers.append(qMakePair(QByteArray("retry-after"), QByteArray("12")));
    provider.enqueue("POST", "/openai/v1/chat/completions", limited);
    outcome = AIClient::openAIChat(provider.baseUrl() + "/openai/v1", "m", "gsk-x", AgentMode::fast,
                                   kShapeConversation, std::nullopt, {}, nullptr, groq);
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(AIClient::isRateLimitError(outcome.error()));
    EXPECT_EQ(outcome.error().retryAfterSeconds, 12);

    // Google's APIs say it in the body.
    provider.enqueue("POST", "/v1beta/openai/chat/completions",
                     FakeModelProviders::errorReply(
                         429, R"([{"error":{"code":429,"message":"You exceeded your current quota","status":"RESOURCE_EXHAUSTED",
                              "details":[{"@type":"type.googleapis.com/google.rpc.RetryInfo","retryDelay":"27s"}]}}])"));
    // No key owner is passed this time; reading the wait must work without one.
    outcome = AIClient::openAIChat(provider.baseUrl() + "/v1beta/openai", "m", "k", AgentMode::fast,
                                   kShapeConversation, std::nullopt, {});
    ASSERT_FALSE(outcome.ok());
    // The body says "27s" and 28 is expected, one second more than asked, while the 12 from the
    // header above comes back unchanged. The error also arrives wrapped in an array, so the client
    // has to look inside its first element to find the details.
    EXPECT_EQ(outcome.error().retryAfterSeconds, 28);
}
