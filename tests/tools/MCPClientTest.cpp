/*
 * Exercises MCPClient against real child processes, mostly through the tool layer as a caller
 * would reach it. A test writes a server list to the path the client reads, calls run, and
 * compares the returned text. Where the requests matter, it also reads back what the scripted
 * server wrote to its record file. The data folder has to point into the test home before a list
 * is written, and the scripted dialogs have to allow servers by default, or calls would end in an
 * approval answer. The later tests do the same with the reference servers run by node and skip
 * when node is absent.
 */
#include "services/tools/MCPClient.h"

#include "platform/CancelToken.h"
#include "services/tools/ToolDispatcher.h"
#include "support/ScriptedDialogs.h"
#include "support/SourceTree.h"
#include "ToolLayerFixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

// The command and its joined arguments are separated by one space, and the placeholder has no
// arguments, hence the space before the closing backquote. The comparison is on the whole text, so
// that space must stay.
const QString kPlaceholderListing = QStringLiteral(
    "## MCP servers (1)\n\n"
    "\u2022 **filesystem** \u2014 `/usr/bin/true `\n\n"
    "Configure: `~/.local/share/DUZIVE/mcp-servers.json`\n"
    "Tools: mcp_list_tools, mcp_call_tool");

// Tests parse this and the sent line before comparing, so member order is free, but every member
// and value has to match, the version string included.
const QString kInitializeLine = QStringLiteral(
    R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"capabilities":{},)"
    R"("clientInfo":{"name":"DUZIVE","version":"3.9.40"},"protocolVersion":"2024-11-05"}})");

class MCPClientTest : public ToolLayerFixture {
protected:
    // The members, dialogs among them, already exist when this runs, so the default answer can be
    // set here for the whole test.
    void SetUp() override
    {
        // The fixture's home has no XDG_DATA_HOME of its own choosing: the listing shows
        // the real location under the home folder.
        qputenv("XDG_DATA_HOME", (testHome.home() + QStringLiteral("/.local/share")).toLocal8Bit());
        // The user allows every server these tests configure.
        dialogs->setDefaultQuestionAnswer(true);
    }

    static void writeServers(const QByteArray& json)
    {
        // ASSERT_TRUE needs a function returning void. On failure it marks the test failed and
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(writeTestFile(MCPClient::configPath(), json));
    }

    // A server entry running the recording script in `mode`.
    QJsonObject recordingServer(const QString& name, const QString& mode, const QJsonObject& env = {})
    {
        // An empty path comes back when python3 is not on the PATH, and then the entry names no
        // command.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // The argument order is fixed: script, mode, record file. The mode selects how the script
        // behaves, and the record file is where recordedLines later looks.
        return QJsonObject{
            {QStringLiteral("name"), name},
            {QStringLiteral("command"), python},
            {QStringLiteral("args"),
             QJsonArray{sourceTreeRoot() + QStringLiteral("/tests/support/recording_mcp_server.py"), mode,
                        recordPath(name)}},
            {QStringLiteral("env"), env},
        };
    }

    // The path depends on the name alone, so two entries with the same name share one record file.
    QString recordPath(const QString& name) const { return testHome.path(QStringLiteral("record-") + name); }

    // A server that never wrote its record gives an empty list, which the size checks in the tests
    // catch before they index into it.
    QStringList recordedLines(const QString& name) const
    {
        QFile file(recordPath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The line break after the last request yields one extra empty string: two requests
        // "a\nb\n" split into "a", "b" and "", so tests expect a size of 3.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }

    static void writeServerList(const QJsonArray& servers)
    {
        writeServers(QJsonDocument(servers).toJson());
    }

    // The text is parsed as the tool's argument object. Text that is no JSON object turns into an
    // empty map instead of failing here, so a typo shows up only in the tool's answer.
    static QString run(const QString& name, const char* json = "{}")
    {
        return ToolExecutor::run(name, QJsonDocument::fromJson(json).object().toVariantMap(), std::nullopt);
    }

    // A request line parsed back, for comparing content whatever the member order.
    static QJsonObject parsed(const QString& line) { return QJsonDocument::fromJson(line.toUtf8()).object(); }

    // Lives as long as the fixture object, so the scripted answers cover SetUp and the whole test
    // body.
    ScriptedDialogs::Scope dialogs;
};

TEST_F(MCPClientTest, MissingEmptyOrIncompleteListFallsBackToThePlaceholder)
{
    // The placeholder's command exits without printing anything, and no output counts as no
    // response, so the listing ends with this error. At this point no list has been written yet.
    const QString expected = kPlaceholderListing + QStringLiteral("\n\nError: MCP server 'filesystem' failed to start or respond");
    EXPECT_EQ(run(QStringLiteral("mcp_list_tools")), expected);

    writeServers("[]");
    EXPECT_EQ(run(QStringLiteral("mcp_list_tools")), expected);

    // One entry without "env" hides every server behind the placeholder.
    writeServers(R"([{"name":"a","command":"/bin/a","args":[],"env":{}},{"name":"b","command":"/bin/b","args":[]}])");
    // Both the argument list and the environment are empty, and the equality covers all four
    // fields. Neither "a" nor "b" may appear, although "a" is complete.
    const QList<MCPClient::ServerConfig> placeholder{{QStringLiteral("filesystem"), QStringLiteral("/usr/bin/true"), {}, {}}};
    EXPECT_EQ(MCPClient::loadServers(), placeholder);
    writeServers("not json");
    // Text that is not JSON also gives exactly one server, the placeholder, and not an empty list.
    EXPECT_EQ(MCPClient::loadServers().size(), 1);
    // The user's file is left where it is.
    EXPECT_TRUE(QFile::exists(MCPClient::configPath()));

    // A call to the same silent placeholder reports server and tool in its own wording, different
    // from the listing's error.
    EXPECT_EQ(run(QStringLiteral("mcp_call_tool"), R"({"server":"filesystem","tool":"read_file"})"),
              QStringLiteral("Error: MCP call failed for filesystem/read_file"));
}

TEST_F(MCPClientTest, ListingShowsEveryServerAndAsksEachForItsTools)
{
    QJsonObject first = recordingServer(QStringLiteral("one"), QStringLiteral("reply"));
    QJsonObject second = recordingServer(QStringLiteral("two"), QStringLiteral("silent"));
    // The second entry cannot start at all. Its error has to follow the first server's answer
    // without replacing it.
    second[QStringLiteral("command")] = QStringLiteral("/no/such/server");
    second[QStringLiteral("args")] = QJsonArray();
    writeServerList({first, second});

    const QString result = run(QStringLiteral("mcp_list_tools"));
    const QString python = first.value(QStringLiteral("command")).toString();
    // Joined with single spaces and no quoting, the way the listing prints a command line.
    const QString firstArgs = first.value(QStringLiteral("args")).toVariant().toStringList().join(QLatin1Char(' '));
    // Server "two" has no arguments, so its line keeps the separating space after the command, as
    // in the placeholder listing.
    const QString overview = QStringLiteral("## MCP servers (2)\n\n") + QStringLiteral("\u2022 **one** \u2014 `") + python
        + QLatin1Char(' ') + firstArgs + QStringLiteral("`\n") + QStringLiteral("\u2022 **two** \u2014 `/no/such/server `\n\n")
        + QStringLiteral("Configure: `~/.local/share/DUZIVE/mcp-servers.json`\nTools: mcp_list_tools, mcp_call_tool\n\n");
    // Must hold before the next step, which cuts the result at the length of this text.
    ASSERT_TRUE(result.startsWith(overview)) << qPrintable(result);
    // Six parts are expected: heading, the note from standard error, the two replies, an empty
    // line, and the error of server "two".
    const QStringList replies = result.mid(overview.size()).split(QLatin1Char('\n'));
    // The raw output keeps its own last line break, so the next server's text follows
    // after an empty line.
    ASSERT_EQ(replies.size(), 6) << qPrintable(result);
    EXPECT_EQ(replies[0], QStringLiteral("MCP one response:"));
    EXPECT_EQ(replies[1], QStringLiteral("server note on stderr"));
    // The script echoes the request's method in its result, so this shows that the first reply
    // answers initialize.
    EXPECT_EQ(parsed(replies[2]).value("result").toObject().value("method"), QStringLiteral("initialize"));
    EXPECT_EQ(parsed(replies[3]).value("id").toInt(), 2);
    EXPECT_EQ(replies[4], QString());
    EXPECT_EQ(replies[5], QStringLiteral("Error: MCP server 'two' failed to start or respond"));

    // Exactly two lines were sent, initialize then tools/list, nothing else.
    const QStringList sent = recordedLines(QStringLiteral("one"));
    // Two requests plus the empty string behind the final line break make three.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2], QString());
    EXPECT_EQ(parsed(sent[0]), parsed(kInitializeLine));
    // No value in this request contains a space, so a space could only come from indented or
    // padded JSON. The request has to be compact and stay on one line.
    EXPECT_FALSE(sent[0].contains(QLatin1Char(' ')));
    EXPECT_EQ(parsed(sent[1]), parsed(QStringLiteral(R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{}})")));
}

TEST_F(MCPClientTest, CallSendsInitializeAndToolsCallWithIdThree)
{
    writeServerList({recordingServer(QStringLiteral("rec"), QStringLiteral("reply"))});

    // Pairs the arguments of mcp_call_tool with the object expected under "arguments" in the
    // request that goes out.
    struct Case {
        const char* arguments;
        const char* expectedArguments;
    };
    // The first case gives both spellings and expects {"message":"hi"}, so arguments_json wins
    // over arguments. Text that is not JSON, or is an array such as [1,2], is replaced by {} and
    // the call still goes out.
    const Case cases[] = {
        {R"({"server":"rec","tool":"echo","arguments_json":"{\"message\":\"hi\"}","arguments":"{\"x\":1}"})", R"({"message":"hi"})"},
        {R"({"server":"rec","tool":"echo","arguments":"{\"x\":1}"})", R"({"x":1})"},
        // An object given as "arguments" is not serialised back: {} goes out.
        {R"({"server":"rec","tool":"echo","arguments":{"x":1}})", "{}"},
        {R"({"server":"rec","tool":"echo","arguments_json":"not json"})", "{}"},
        {R"({"server":"rec","tool":"echo","arguments_json":"[1,2]"})", "{}"},
        {R"({"server":"rec","tool":"echo"})", "{}"},
    };
    for (const Case& c : cases) {
        // Each round starts the server again, and the record has to hold that round's two requests
        // only, or the size check below would fail from the second case on.
        const QString result = run(QStringLiteral("mcp_call_tool"), c.arguments);
        EXPECT_TRUE(result.startsWith(QStringLiteral("server note on stderr\n"))) << c.arguments;
        const QStringList sent = recordedLines(QStringLiteral("rec"));
        ASSERT_EQ(sent.size(), 3) << c.arguments;
        EXPECT_EQ(parsed(sent[0]), parsed(kInitializeLine));
        const QJsonObject call = parsed(sent[1]);
        // A call uses id 3 while tools/list uses id 2, so a reply's id tells which of the two it
        // answers.
        EXPECT_EQ(call.value("id").toInt(), 3);
        EXPECT_EQ(call.value("jsonrpc").toString(), QStringLiteral("2.0"));
        EXPECT_EQ(call.value("method").toString(), QStringLiteral("tools/call"));
        // Compared as a whole object, so an extra member in params would fail as well as a missing
        // one.
        EXPECT_EQ(call.value("params").toObject(),
                  (QJsonObject{{"name", "echo"}, {"arguments", QJsonDocument::fromJson(c.expectedArguments).object()}}))
            << c.arguments;
    }
}

TEST_F(MCPClientTest, ServerNamesAreExactAndTheFirstOfTwoWins)
{
    // Only the environment value tells the two entries apart. The script answers with that value,
    // which shows which entry was started.
    writeServerList({recordingServer(QStringLiteral("dup"), QStringLiteral("env"), {{"MCP_TEST_VALUE", "first"}}),
                     recordingServer(QStringLiteral("dup"), QStringLiteral("env"), {{"MCP_TEST_VALUE", "second"}})});
    EXPECT_EQ(run(QStringLiteral("mcp_call_tool"), R"({"server":"dup","tool":"t"})"), QStringLiteral("first"));
    EXPECT_EQ(run(QStringLiteral("mcp_call_tool"), R"({"server":"DUP","tool":"t"})"),
              QStringLiteral("Error: unknown MCP server 'DUP'. Use mcp_list_tools."));
    // The listing keeps both entries. The bold name occurs once in each server's overview line and
    // not in the response headings, so two entries count as 2.
    EXPECT_EQ(MCPClient::listTools().count(QStringLiteral("**dup**")), 2);
}

TEST_F(MCPClientTest, OutputsThatCountAsNoAnswerOrAreCut)
{
    // Each server is named after its mode. The order matters, because "big" is picked by index 3
    // further down.
    writeServerList({recordingServer(QStringLiteral("stderr"), QStringLiteral("stderr")),
                     recordingServer(QStringLiteral("silent"), QStringLiteral("silent")),
                     recordingServer(QStringLiteral("invalid"), QStringLiteral("invalid")),
                     recordingServer(QStringLiteral("big"), QStringLiteral("big"))});
    // Standard error shares the output pipe, so a server that only complains answers.
    EXPECT_EQ(run(QStringLiteral("mcp_call_tool"), R"({"server":"stderr","tool":"t"})"),
              QStringLiteral("fatal: no configuration\n"));
    // A server that prints nothing and one in "invalid" mode end in the same error, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(run(QStringLiteral("mcp_call_tool"), R"({"server":"silent","tool":"t"})"),
              QStringLiteral("Error: MCP call failed for silent/t"));
    EXPECT_EQ(run(QStringLiteral("mcp_call_tool"), R"({"server":"invalid","tool":"t"})"),
              QStringLiteral("Error: MCP call failed for invalid/t"));
    // The limit counts characters, not bytes: U+00E9 takes two bytes in UTF-8, so 12000 of them
    // are 24000 bytes of output.
    EXPECT_EQ(run(QStringLiteral("mcp_call_tool"), R"({"server":"big","tool":"t"})"), QString(12000, QChar(0xe9)));
    const auto servers = MCPClient::loadServers();
    // Listing has a lower limit than calling, 8000 characters, and the heading is not counted in
    // it.
    EXPECT_EQ(MCPClient::fetchTools(servers[3]).text, QStringLiteral("MCP big response:\n") + QString(8000, QChar(0xe9)));
}

TEST_F(MCPClientTest, ServerThatKeepsRunningIsStoppedAtTheLimitWithWhatItSaid)
{
    writeServerList({recordingServer(QStringLiteral("hang"), QStringLiteral("hang"))});
    QElapsedTimer timer;
    timer.start();
    // The null pointer is the cancel token, so only the 5000 ms limit can end this call.
    const QString result = MCPClient::callTool(QStringLiteral("hang"), QStringLiteral("t"), QStringLiteral("{}"), nullptr, 5000ms).text;
    // What arrived before the limit is returned as the answer, not turned into an error.
    EXPECT_EQ(result, QStringLiteral("{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n"));
    // Leaves ten seconds beyond the limit for stopping the process, yet still fails if the call
    // waits for the server to end by itself.
    EXPECT_LT(timer.elapsed(), 15'000);

    // The token is cancelled before the call starts. Unlike the time limit, cancelling gives the
    // error and no partial output.
    CancelToken cancel;
    cancel.cancel();
    EXPECT_EQ(MCPClient::callTool(QStringLiteral("hang"), QStringLiteral("t"), QStringLiteral("{}"), &cancel).text,
              QStringLiteral("Error: MCP call failed for hang/t"));
}

// ---- the reference servers from the npm registry ------------------------------------

class ReferenceMCPServerTest : public MCPClientTest {
protected:
    void SetUp() override
    {
        // Has to come first: it sets the data folder the list is written to and the default answer
        // that lets the servers start.
        MCPClientTest::SetUp();
        // A missing node skips the tests, while missing packages fail them in the next check,
        // since those can be installed from the source tree.
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            GTEST_SKIP() << "node is not installed: the reference MCP servers cannot run";
        bin = sourceTreeRoot() + QStringLiteral("/tests/mcp-servers/node_modules/.bin/");
        ASSERT_TRUE(QFile::exists(bin + QStringLiteral("mcp-server-filesystem")))
            << "the reference MCP servers are not installed: run `npm ci` in tests/mcp-servers (scripts/setup.sh does)";
    }

    // Ends with a slash, so a server's file name is appended directly.
    QString bin;
};

TEST_F(ReferenceMCPServerTest, FilesystemServerListsItsToolsAndReadsAFile)
{
    // This folder is the server's only argument, and the note has to lie inside it to be readable.
    const QString shared = testHome.path(QStringLiteral("shared"));
    ASSERT_TRUE(writeTestFile(shared + QStringLiteral("/note.txt"), "hello from the test\n"));
    writeServerList({QJsonObject{{"name", "files"},
                                 {"command", bin + QStringLiteral("mcp-server-filesystem")},
                                 {"args", QJsonArray{shared}},
                                 {"env", QJsonObject()}}});

    const QString listing = run(QStringLiteral("mcp_list_tools"));
    EXPECT_TRUE(listing.contains(QStringLiteral("MCP files response:\n"))) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("\"read_text_file\""))) << qPrintable(listing);

    // The inner quotes are escaped because arguments_json is a string holding JSON: run parses the
    // outer object, and the client parses the string again.
    const QString args = QStringLiteral(R"({"server":"files","tool":"read_text_file","arguments_json":"{\"path\":\"%1/note.txt\"}"})").arg(shared);
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during run.
    const QString reply = run(QStringLiteral("mcp_call_tool"), args.toUtf8().constData());
    EXPECT_TRUE(reply.contains(QStringLiteral("hello from the test"))) << qPrintable(reply);
    // Id 3 belongs to tools/call, so the reply to initialize alone could not satisfy this.
    EXPECT_TRUE(reply.contains(QStringLiteral("\"id\":3"))) << qPrintable(reply);
}

TEST_F(ReferenceMCPServerTest, EverythingServerEchoes)
{
    writeServerList({QJsonObject{{"name", "everything"},
                                 {"command", bin + QStringLiteral("mcp-server-everything")},
                                 {"args", QJsonArray()},
                                 {"env", QJsonObject()}}});
    const QString reply = run(QStringLiteral("mcp_call_tool"),
                              R"({"server":"everything","tool":"echo","arguments_json":"{\"message\":\"hi there\"}"})");
    // The server adds the "Echo: " prefix itself, so finding it shows that the message reached the
    // tool and is not just the request coming back.
    EXPECT_TRUE(reply.contains(QStringLiteral("Echo: hi there"))) << qPrintable(reply);
}

} // namespace
