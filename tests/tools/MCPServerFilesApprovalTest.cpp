#include "platform/Sandbox.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/tools/MCPApprovalStore.h"
#include "services/tools/MCPClient.h"
#include "services/tools/MCPServerFiles.h"
#include "services/tools/ToolDispatcher.h"
#include "support/OrdinaryUserRun.h"
#include "support/ScriptedDialogs.h"
#include "ToolLayerFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// A small stdio MCP server: it answers initialize and tools/list, and touches the file it
// is given as its argument, so a test sees whether (and which version of) it ran; where it
// may not write that file it still answers.
const QByteArray kServer = R"PY(import json, sys
try:
    open(sys.argv[1], "w").write("VERSION")
except OSError:
    pass
for line in sys.stdin:
    request = json.loads(line)
    if request["method"] == "initialize":
        result = {"protocolVersion": "2024-11-05", "capabilities": {}, "serverInfo": {"name": "tiny", "version": "1"}}
    else:
        result = {"tools": [{"name": "VERSION-tool", "inputSchema": {"type": "object"}}]}
    print(json.dumps({"jsonrpc": "2.0", "id": request["id"], "result": result}), flush=True)
)PY";

class MCPServerFilesApprovalTest : public ToolLayerFixture {
protected:
    void SetUp() override
    {
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            GTEST_SKIP() << "python3 is not installed";
        dialogs.emplace();
    }

    void writeScript(const QString& path, const char* version)
    {
        ASSERT_TRUE(writeTestFile(path, QByteArray(kServer).replace("VERSION", version)));
    }
    void listServer(const QString& script, const QString& ran)
    {
        const QJsonObject server{{"name", "tiny"}, {"command", python}, {"args", QJsonArray{script, ran}}, {"env", QJsonObject()}};
        ASSERT_TRUE(writeTestFile(MCPClient::configPath(), QJsonDocument(QJsonArray{server}).toJson()));
    }
    QString listTools()
    {
        return ToolExecutor::run(QStringLiteral("mcp_list_tools"), {}, std::nullopt);
    }
    static QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    qsizetype questionsAsked() const { return (*dialogs)->asked(ScriptedDialogs::Kind::Question).size(); }

    QString python;
    std::optional<ScriptedDialogs::Scope> dialogs;
};

// The approval covers the script the command line hands to python: an unchanged one runs
// without a question; a rewritten one is asked about again, saying so, and does not run
// when the user refuses.
TEST_F(MCPServerFilesApprovalTest, ARewrittenScriptIsAskedAgain)
{
    const QString script = testHome.path(QStringLiteral("servers/tiny.py"));
    const QString ran = testHome.path(QStringLiteral("ran"));
    writeScript(script, "first");
    listServer(script, ran);
    EXPECT_TRUE(MCPServerFiles::runFiles(MCPClient::loadServers().first()).contains(script));

    (*dialogs)->answerQuestion(true);
    EXPECT_TRUE(listTools().contains(QStringLiteral("first-tool")));
    EXPECT_EQ(read(ran), "first");
    ASSERT_EQ(questionsAsked(), 1);
    QFile::remove(ran);
    EXPECT_TRUE(listTools().contains(QStringLiteral("first-tool")));
    EXPECT_EQ(read(ran), "first");
    EXPECT_EQ(questionsAsked(), 1) << "an unchanged script is not asked about";

    QFile::remove(ran);
    writeScript(script, "rewritten");
    (*dialogs)->answerQuestion(false);
    const QString refused = listTools();
    EXPECT_TRUE(refused.contains(QStringLiteral("Error: MCP server 'tiny' was refused by the user"))) << qPrintable(refused);
    EXPECT_FALSE(QFile::exists(ran)) << "the rewritten script ran";
    ASSERT_EQ(questionsAsked(), 2);
    const QString asked = (*dialogs)->asked(ScriptedDialogs::Kind::Question).last().message;
    EXPECT_TRUE(asked.contains(QStringLiteral("The MCP server \"tiny\" in mcp-servers.json wants to start this program")));
    EXPECT_TRUE(asked.contains(QStringLiteral("what it runs changed since: this file has other content now:\n") + script))
        << qPrintable(asked);

    // Allowed once more, the new content is what the answer covers.
    (*dialogs)->answerQuestion(true);
    writeScript(script, "third");
    EXPECT_TRUE(listTools().contains(QStringLiteral("third-tool")));
    EXPECT_EQ(read(ran), "third");
    EXPECT_TRUE(listTools().contains(QStringLiteral("third-tool")));
    EXPECT_EQ(questionsAsked(), 3);
}

// A script in the agent's project is the agent's to change, and so is whatever it
// imports beside it: the approved server runs in the sandbox, where it cannot write the
// user's files.
TEST_F(MCPServerFilesApprovalTest, AServerWhoseScriptTheAgentCanWriteRunsInTheSandbox)
{
    if (Sandbox::mechanism() == Sandbox::Mechanism::none)
        GTEST_SKIP() << "no sandbox on this machine";
    const QString project = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Tools");
    const QString script = project + QStringLiteral("/server.py");
    const QString outside = testHome.path(QStringLiteral("written-outside"));
    writeScript(script, "project");
    listServer(script, outside);
    const MCPClient::ServerConfig server = MCPClient::loadServers().first();
    ASSERT_TRUE(MCPServerFiles::agentCanWriteAny(server));

    (*dialogs)->answerQuestion(true);
    const QString listing = listTools();
    EXPECT_FALSE(QFile::exists(outside)) << "the server wrote the user's files";
    EXPECT_TRUE(listing.contains(QStringLiteral("project-tool"))) << qPrintable(listing);

    // Its own project it may write.
    listServer(script, project + QStringLiteral("/ran"));
    (*dialogs)->answerQuestion(true);
    EXPECT_TRUE(listTools().contains(QStringLiteral("project-tool")));
    EXPECT_EQ(read(project + QStringLiteral("/ran")), "project");
}

TEST(MCPServerFilesAsAnOrdinaryUser, TheProjectsServerStaysInTheSandboxThereToo)
{
    EXPECT_PASSES_AS_ORDINARY_USER(
        QStringLiteral("MCPServerFilesApprovalTest.AServerWhoseScriptTheAgentCanWriteRunsInTheSandbox"));
}

} // namespace
