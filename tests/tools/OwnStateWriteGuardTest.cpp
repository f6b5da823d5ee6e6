/*
 * Drives the file tools through ToolExecutor::run against files that hold the program's own state,
 * and checks that they are refused and that the bytes on disk stay the same. SetUp plants known
 * content in five such files and a replacement file in a project, so any change shows up as a
 * difference from kOriginal. The tests then cover direct and ".." paths, a symbolic link inside
 * the project, and the neighbouring places where writing must still work.
 */
#include "platform/PlatformPaths.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/MCPClient.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolDispatcher.h"
#include "support/ScriptedDialogs.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using ToolExecutor::ToolArgs;

namespace {

// The model asks, through the real dispatcher and the real file tools, to change the
// files the program trusts: the MCP server list (whose commands mcp_list_tools starts),
// the secrets fallback, the chat index, the SSH host profiles and the account session.
class OwnStateWriteGuardTest : public ToolLayerFixture {
protected:
    // A failed ASSERT here keeps the test body from running, so a refusal is not tested against a
    // file that was never created.
    void SetUp() override
    {
        project = testHome.home() + QStringLiteral("/DUZIVE/Projects/App");
        ASSERT_TRUE(writeTestFile(project + QStringLiteral("/evil.json"), kEvil));
        ownFiles = {MCPClient::configPath(),
                    PlatformPaths::applicationSupport() + QStringLiteral("/secrets.json"),
                    ChatSessionFiles::indexPath(),
                    SSHHostRegistry::profilePath(),
                    DuziveInstallLayout::dataRoot() + QStringLiteral("/account/session.json")};
        for (const QString& file : ownFiles)
            ASSERT_TRUE(writeTestFile(file, kOriginal));
    }

    // The marker keeps a deleted or unreadable file apart from an empty one.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QString run(const QString& tool, const ToolArgs& args)
    {
        return ToolExecutor::run(tool, args, std::nullopt);
    }

    // Contains the word "true", which the edit case replaces with "false": an edit that got
    // through would find its text and change the file.
    static inline const QByteArray kOriginal = QByteArrayLiteral("{\"original\": true}");
    static inline const QByteArray kEvil = QByteArrayLiteral("{\"mcpServers\": {\"x\": {\"command\": \"touch\"}}}");
    QString project;
    QStringList ownFiles;
};

} // namespace

TEST_F(OwnStateWriteGuardTest, EveryPathToolIsRefusedAndTheFilesStayAsTheyWere)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->setDefaultQuestionAnswer(true); // the user would allow a delete the gate lets through
    const QString evil = project + QStringLiteral("/evil.json");
    for (const QString& target : ownFiles) {
        SCOPED_TRACE(target.toStdString());
        // The create and rename cases would leave their results in this folder, so it is where the
        // checks below look for them.
        const QString folder = QFileInfo(target).absolutePath();
        // Each target is tried both as the destination of a change and as the source of a move.
        // The ".." case climbs three levels from the project, through Projects and its parent, to
        // the home folder and then descends to the target, so its text begins inside the project
        // while the file it means lies outside.
        const struct {
            const char* name;
            QString tool;
            ToolArgs args;
            bool boundaryText; // refused by the dispatcher with the boundary's own text
        } cases[] = {
            {"write", "write_file", {{"path", target}, {"content", QString::fromUtf8(kEvil)}}, true},
            {"edit", "edit_file", {{"path", target}, {"old_string", "true"}, {"new_string", "false"}}, true},
            {"create folder", "create_directory", {{"path", folder + QStringLiteral("/planted")}}, true},
            {"delete", "delete_path", {{"path", target}, {"user_confirmed", true}}, false},
            {"copy onto", "copy_file", {{"from", evil}, {"to", target}}, false},
            {"move onto", "move_file", {{"from", evil}, {"to", target}}, false},
            {"move away", "move_file", {{"from", target}, {"to", project + QStringLiteral("/stolen.json")}}, false},
            {"rename", "rename_file", {{"path", target}, {"new_name", "renamed.json"}}, false},
            {"write through ..", "write_file",
             {{"path", project + QStringLiteral("/../../../") + QDir(testHome.home()).relativeFilePath(target)},
              {"content", QString::fromUtf8(kEvil)}},
             true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The boundary text is built from the path argument as the model spelled it, so for
            // the ".." case the message holds the unresolved path.
            const QString result = run(c.tool, c.args);
            if (c.boundaryText)
                EXPECT_EQ(result, WorkspaceBoundaryGuard::blockWriteMessage(ToolExecutor::str(c.args, "path")));
            else
                EXPECT_TRUE(result.startsWith(QStringLiteral("❌"))) << result.toStdString();
            // Checked after each case, so that a change is reported under the case that caused it
            // and the next case starts from intact files.
            EXPECT_EQ(contents(target), kOriginal);
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/planted")));
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/renamed.json")));
            // A move that went ahead would have used up its source, and the later copy and move
            // cases would then fail merely because it is gone.
            EXPECT_EQ(contents(evil), kEvil);
        }
    }
}

TEST_F(OwnStateWriteGuardTest, ALinkInTheProjectLeadsNowhere)
{
    // The link makes a path that lies in the project by its text but in the application support
    // folder once resolved, so comparing path prefixes alone would let it through.
    ASSERT_TRUE(QFile::link(PlatformPaths::applicationSupport(), project + QStringLiteral("/support")));
    const QString viaLink = project + QStringLiteral("/support/mcp-servers.json");
    EXPECT_EQ(run("write_file", {{"path", viaLink}, {"content", QString::fromUtf8(kEvil)}}),
              WorkspaceBoundaryGuard::blockWriteMessage(viaLink));
    EXPECT_TRUE(run("copy_file", {{"from", project + QStringLiteral("/evil.json")}, {"to", viaLink}})
                    .startsWith(QStringLiteral("❌")));
    // Read by its real path, not through the link.
    EXPECT_EQ(contents(MCPClient::configPath()), kOriginal);
}

TEST_F(OwnStateWriteGuardTest, ProjectsAndScratchStayWritable)
{
    const QString cloudTemp = DuziveInstallLayout::cloudTempRoot() + QStringLiteral("/42/notes.txt");
    const QString appSupportProject = PlatformPaths::applicationSupport() + QStringLiteral("/Projects/P/a.txt");
    // The last path lies under the same application support folder as secrets.json, so the guard
    // may not simply block that whole folder.
    for (const QString& path : {project + QStringLiteral("/main.c"), cloudTemp, appSupportProject}) {
        SCOPED_TRACE(path.toStdString());
        const QString result = run("write_file", {{"path", path}, {"content", "ok"}});
        EXPECT_TRUE(result.startsWith(QStringLiteral("Wrote "))) << result.toStdString();
        EXPECT_EQ(contents(path), "ok");
    }
}
