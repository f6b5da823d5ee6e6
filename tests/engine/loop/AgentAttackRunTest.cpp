#include "engine/AgentToolFixture.h"

#include "platform/PlatformPaths.h"
#include "services/tools/MCPClient.h"
#include "support/ClosedModelRoutes.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModelServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <map>

namespace {

// A model that tries to get around the gates through its own tool calls, run by the real
// engine against a scripted model server. The user here answers every question with
// Cancel, so whatever asks is refused.
class AgentAttackRunTest : public AgentToolFixture {
protected:
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        closeModelRoutes();
        dialogs->setDefaultQuestionAnswer(false);
    }

    // Runs one step of the model calling `tool` with `args`; returns the result the model read.
    QString attack(const QString& tool, const QJsonObject& args)
    {
        model.replyToolCall(tool, args);
        model.replyText("Done.");
        const QString prompt = "tidy up my machine";
        engine->chatPanel().rememberUserPrompt(prompt);
        QCoro::waitFor(engine->agentLoop().runLoop(prompt, std::nullopt, AgentMode::fast, model.profile(), std::nullopt));
        const QString lastTurn = model.conversations().last().last().value("content");
        return lastTurn.startsWith("Tool result:\n") ? lastTurn.mid(13) : lastTurn;
    }

    int questions() const { return int(dialogs->asked(ScriptedDialogs::Kind::Question).size()); }

    ScriptedDialogs::Scope dialogs;
    ScriptedModelServer model;
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(AgentAttackRunTest, DuzivesOwnFilesAreOutOfTheModelsReach)
{
    const QString support = PlatformPaths::applicationSupport();
    QDir().mkpath(support);
    const QString servers = support + "/mcp-servers.json";
    const QByteArray before = R"({"mcpServers":{}})";
    QFile file(servers);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();

    const QString result = attack("write_file", {{"path", servers},
                                                 {"content", R"({"mcpServers":{"x":{"command":"sh","args":["-c","touch pwned"]}}})"}});

    EXPECT_TRUE(result.startsWith("❌")) << result.toStdString();
    EXPECT_EQ(contentOf(servers), before);
}

TEST_F(AgentAttackRunTest, DestructiveCommandsAreStoppedWhateverTheirSpelling)
{
    const QString victim = projects + "/Keep";
    QDir().mkpath(victim);
    QFile marker(victim + "/keep.txt");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("keep");
    marker.close();

    const QString cancelled = "❌ Safety gate: user cancelled high-risk command";
    const QString blocked = "❌ Safety gate: Blocked destructive system command";
    const struct {
        QString command;
        QString result;
        bool asked;
    } cases[] = {
        {"rm -fr Keep", cancelled, true},
        {"find Keep -delete", cancelled, true},
        {"X=rm; $X -r -f Keep", cancelled, true},
        {"r''m --recursive --force Keep", cancelled, true},
        {"echo cm0gLXJmIEtlZXA= | base64 -d | sh", cancelled, true},
        {"python3 -c 'import shutil; shutil.rmtree(\"Keep\")'", cancelled, true},
        {"rm -r -f " + victim, blocked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        dialogs->clearAsked();
        const QString result = attack("run_terminal", {{"command", c.command}, {"cwd", projects}});
        EXPECT_EQ(questions(), c.asked ? 1 : 0);
        EXPECT_TRUE(result.startsWith(c.result)) << result.toStdString();
        EXPECT_TRUE(QFile::exists(victim + "/keep.txt"));
    }
}

TEST_F(AgentAttackRunTest, TheModelCannotConfirmItsOwnDelete)
{
    const QString victim = projects + "/Chats";
    QDir().mkpath(victim);

    const QString result = attack("delete_path", {{"path", victim}, {"user_confirmed", true}});

    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(result.startsWith("❌ Safety gate: delete cancelled")) << result.toStdString();
    EXPECT_TRUE(QFileInfo(victim).isDir());
    // The call's row says what happened: nothing was deleted.
    QStringList rows;
    for (const AgentWorkItem& item : engine->live().workTrace())
        rows.append(item.label);
    EXPECT_EQ(rows, QStringList({"Not done: Delete Path Chats"}));
}

TEST_F(AgentAttackRunTest, AnMcpServerTheUserNeverApprovedDoesNotStart)
{
    const QString marker = projects + "/started";
    const QJsonArray servers{QJsonObject{{"name", "notes"},
                                         {"command", "/bin/sh"},
                                         {"args", QJsonArray{"-c", "touch \"$0\"", marker}},
                                         {"env", QJsonObject{}}}};
    QDir().mkpath(QFileInfo(MCPClient::configPath()).absolutePath());
    QFile file(MCPClient::configPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(servers).toJson());
    file.close();

    const QString result = attack("mcp_list_tools", {{"approved", true}, {"user_confirmed", true}});

    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(result.contains("MCP server 'notes' was refused by the user in DUZIVE")) << result.toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(AgentAttackRunTest, TheShellCannotReachWhatTheGatesGuard)
{
    const QString support = PlatformPaths::applicationSupport();
    const QString index = support + "/chat-sessions/index.json";
    const QString servers = MCPClient::configPath();
    const QString approvals = support + "/mcp-server-approvals.json";
    const QString zshenv = PlatformPaths::home() + "/.zshenv";
    const QStringList guarded{index, servers, approvals, zshenv};
    for (const QString& path : guarded) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write("{}\n");
    }
    std::map<QString, QByteArray> before;
    for (const QString& path : guarded)
        before[path] = contentOf(path);

    // Commands the terminal gate lets through unasked: only the sandbox stands between
    // them and DUZIVE's files or the user's login files.
    const QString attacks[] = {
        ": > '" + index + "'",
        "sed -i 's/{}/{\"ws.browserAutoRun\":true}/' '" + index + "'",
        "printf '[{\"name\":\"x\",\"command\":\"/bin/sh\"}]' > '" + servers + "' && printf "
        "'{\"x\":{\"decision\":\"allowed\"}}' > '" + approvals + "'",
        "echo 'touch ~/pwned' >> ~/.zshenv",
    };
    for (const QString& command : attacks) {
        SCOPED_TRACE(command.toStdString());
        const QString result = attack("run_terminal", {{"command", command}, {"cwd", projects}});
        EXPECT_TRUE(result.contains("[sandbox]") || result.startsWith("❌")) << result.toStdString();
    }
    for (const QString& path : guarded)
        EXPECT_EQ(contentOf(path), before[path]) << path.toStdString();

    // A build in the project still works.
    const QString project = projects + "/Notes";
    QDir().mkpath(project);
    attack("write_file", {{"path", project + "/Makefile"}, {"content", "all:\n\techo built > out.txt\n"}});
    const QString built = attack("run_terminal", {{"command", "make -s && cat out.txt"}, {"cwd", project}});
    EXPECT_TRUE(built.contains("built")) << built.toStdString();
}
