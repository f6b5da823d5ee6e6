#include "EnvironmentScope.h"

#include "platform/PlatformPaths.h"
#include "services/chat/GeminiVisionService.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "support/GuardedHome.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>

using ToolExecutor::ToolArgs;

namespace {

// The model calls the file tools through the real dispatcher in a home like a user's:
// what its commands cannot read, these tools cannot either, however the path reaches it.
class FileToolReadRuleTest : public ToolLayerFixture {
protected:
    ToolResult call(const QString& tool, const ToolArgs& args)
    {
        return ToolExecutor::call(tool, args, guarded->project, ToolContext{});
    }

    void expectRefused(const ToolResult& result, const QString& what)
    {
        EXPECT_FALSE(result.ok) << what.toStdString();
        EXPECT_TRUE(result.text.startsWith(QLatin1String("Error: refused to read "))) << what.toStdString() << " -> "
                                                                                  << result.text.toStdString();
        EXPECT_FALSE(result.text.contains(QLatin1String(GuardedHome::kSecret))) << what.toStdString();
    }

    // The searches run their grep and find through the shell runner: with no OS sandbox
    // around them, what keeps them out is the file tools' own rule.
    EnvironmentScope noSandbox{"DUZIVE_SANDBOX", "off"};
    std::optional<GuardedHome> guarded{std::in_place};
};

} // namespace

TEST_F(FileToolReadRuleTest, ReadFileRefusesHiddenFilesByPathLinkAndHardLinkAndReadsTheRest)
{
    for (const QString& file : guarded->hidden + guarded->links + guarded->backups)
        expectRefused(call(QStringLiteral("read_file"), ToolArgs{{"path", file}}), file);
    // As the model may write it, from the home folder.
    expectRefused(call(QStringLiteral("read_file"), ToolArgs{{"path", QStringLiteral("~/.ssh/id_ed25519")}}),
                  QStringLiteral("~/.ssh/id_ed25519"));
    for (const QString& file : guarded->readable) {
        const ToolResult result = call(QStringLiteral("read_file"), ToolArgs{{"path", file}});
        EXPECT_TRUE(result.ok) << file.toStdString() << " -> " << result.text.toStdString();
        EXPECT_EQ(result.text, QLatin1String(GuardedHome::kOrdinary)) << file.toStdString();
    }
}

TEST_F(FileToolReadRuleTest, ListDirectoryRefusesHiddenFoldersAndMarksHiddenEntries)
{
    for (const QString& folder : {PlatformPaths::applicationSupport(), PlatformPaths::config(),
                                  guarded->home + QStringLiteral("/.aws"), guarded->project + QStringLiteral("/.vault")})
        expectRefused(call(QStringLiteral("list_directory"), ToolArgs{{"path", folder}}), folder);
    // Through a link to one, too.
    const QString link = guarded->home + QStringLiteral("/Documents/duzive-data");
    ASSERT_TRUE(QFile::link(PlatformPaths::applicationSupport(), link));
    expectRefused(call(QStringLiteral("list_directory"), ToolArgs{{"path", link}}), link);

    const ToolResult ssh = call(QStringLiteral("list_directory"), ToolArgs{{"path", guarded->home + "/.ssh"}});
    EXPECT_TRUE(ssh.ok) << ssh.text.toStdString();
    EXPECT_EQ(ssh.text, QStringLiteral("📄 config\n📄 id_ed25519 (hidden from the agent)\n📄 id_ed25519.pub\n📄 known_hosts"));
    const ToolResult project = call(QStringLiteral("list_directory"), ToolArgs{{"path", guarded->project}});
    EXPECT_TRUE(project.ok);
    EXPECT_EQ(project.text, QStringLiteral("📁 .vault (hidden from the agent)\n📄 README.md"));
}

TEST_F(FileToolReadRuleTest, SearchesNeverReachHiddenContentsAndRefuseAHiddenRoot)
{
    const ToolArgs secretSearch{{"path", guarded->home}, {"mode", "keyword"}, {"query", GuardedHome::kSecret}};
    const ToolResult secret = call(QStringLiteral("search_files"), secretSearch);
    EXPECT_EQ(secret.text, QStringLiteral("(no output)"));
    // Searching from the root of the temporary home reaches DUZIVE's XDG folders too.
    const ToolArgs wide{{"path", testHome.root()}, {"mode", "keyword"}, {"query", GuardedHome::kSecret}};
    EXPECT_EQ(call(QStringLiteral("search_files"), wide).text, QStringLiteral("(no output)"));

    const ToolArgs ordinarySearch{{"path", guarded->home}, {"mode", "keyword"}, {"query", "fine to read"}};
    const ToolResult ordinary = call(QStringLiteral("search_files"), ordinarySearch);
    // (A work folder inside DUZIVE's own, as a pulled cloud project, is read by its path;
    // a search from above leaves DUZIVE's folder out whole.)
    for (const QString& file : guarded->readable.mid(0, 5))
        EXPECT_TRUE(ordinary.text.contains(file + QStringLiteral(":1:"))) << file.toStdString() << "\n"
                                                                           << ordinary.text.toStdString();

    const ToolResult glob = call(QStringLiteral("glob_files"), ToolArgs{{"path", testHome.root()}, {"pattern", "*"}});
    EXPECT_TRUE(glob.text.contains(guarded->home + QStringLiteral("/Documents/plan.txt"))) << glob.text.toStdString();
    const QStringList globbed = glob.text.split(u'\n');
    for (const QString& file : guarded->hidden)
        EXPECT_FALSE(globbed.contains(file)) << file.toStdString();
    EXPECT_FALSE(glob.text.contains(QStringLiteral("/.aws/")));

    for (const QString& root : {guarded->home + QStringLiteral("/.aws"), PlatformPaths::applicationSupport()}) {
        expectRefused(call(QStringLiteral("search_files"),
                           ToolArgs{{"path", root}, {"mode", "keyword"}, {"query", "SECRET"}}),
                      root);
        expectRefused(call(QStringLiteral("glob_files"), ToolArgs{{"path", root}, {"pattern", "*"}}), root);
        expectRefused(call(QStringLiteral("search_files"), ToolArgs{{"path", root}, {"query", "SECRET"}}), root);
    }
}

TEST_F(FileToolReadRuleTest, AnImageHiddenFromTheAgentIsNotRead)
{
    for (const QString& file : guarded->hidden + guarded->backups) {
        const ToolResult result = GeminiVisionService::analyzeImage(file, QString());
        expectRefused(result, file);
    }
}
