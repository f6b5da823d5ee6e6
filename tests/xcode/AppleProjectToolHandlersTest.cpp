/*
 * Runs the Apple repair tools by name through ToolExecutor and checks both the reply text and the
 * files left on disk. A tool's folder comes either from the project root handed to the call or
 * from its "path" argument, and the tests use each way. The fixture's project file starts with the
 * team OLD, so a changed value shows that a tool wrote it.
 */
#include "files/ProjectFolderFixture.h"

#include "platform/Utf8File.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ToolDispatcher.h"
#include "support/DeclaredTools.h"

namespace {

// The three Apple repair tools as the agent reaches them: through the dispatcher, with
// the application's declarations.
class AppleProjectToolHandlersTest : public ProjectFolderFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the file below is written into the project folder it
        // provides.
        ProjectFolderFixture::SetUp();
        declareAllTools();
        put(at("Demo.xcodeproj/project.pbxproj"), "DEVELOPMENT_TEAM = OLD;\n");
    }
    // An unreadable file gives an empty string, so the comparison fails instead of the test
    // reading an empty optional.
    QString projectFile() const { return Utf8File::read(at("Demo.xcodeproj/project.pbxproj")).value_or(QString()); }
};

} // namespace

TEST_F(AppleProjectToolHandlersTest, signingTakesTeamIdBeforeDevelopmentTeamInTheProjectRoot)
{
    // No "path" here: the project root in the last argument decides which folder is repaired.
    const QString both = ToolExecutor::run(QStringLiteral("xcode_fix_signing"),
                                           {{"team_id", "AAAAA11111"}, {"development_team", "BBBBB22222"}}, project);
    EXPECT_TRUE(both.startsWith("✅ Signing fix applied — Using DEVELOPMENT_TEAM=AAAAA11111")) << both.toStdString();
    EXPECT_EQ(projectFile(), "DEVELOPMENT_TEAM = AAAAA11111;\n");

    // An empty team_id counts as not given, so BBBBB22222 is used. With no project root passed,
    // "path" alone names the folder.
    const QString fallback = ToolExecutor::run(QStringLiteral("xcode_fix_signing"),
                                               {{"team_id", ""}, {"development_team", "BBBBB22222"}, {"path", project}},
                                               std::nullopt);
    EXPECT_TRUE(fallback.startsWith("✅ Signing fix applied — Using DEVELOPMENT_TEAM=BBBBB22222")) << fallback.toStdString();
}

TEST_F(AppleProjectToolHandlersTest, foldersOutsideTheWorkspaceAreRefused)
{
    const QString outside = inHome(QStringLiteral("elsewhere/Demo"));
    put(outside + QStringLiteral("/Demo.xcodeproj/project.pbxproj"), "DEVELOPMENT_TEAM = OLD;\n");
    put(outside + QStringLiteral("/ContentView.swift"), "                    canGoBack: $store.canGoBack,\n");
    for (const char* tool : {"xcode_fix_signing", "fix_web_browser", "xcode_run"}) {
        // Adds the tool's name to a failure message, as the three share the same checks.
        SCOPED_TRACE(tool);
        const ToolResult result = ToolExecutor::call(QLatin1String(tool),
                                                     {{"path", outside}, {"team_id", "AAAAA11111"}}, project, nullptr);
        // The refusal reads "❌ …", not "Error …": it fails all the same.
        EXPECT_FALSE(result.ok);
        // Compared with the guard's own message for this folder, so each tool must pass the
        // refusal on unchanged.
        EXPECT_EQ(result.text, WorkspaceBoundaryGuard::blockWriteMessage(outside));
    }
    // Read after all three calls: a refusal must come before any write, not after part of the
    // repair.
    EXPECT_EQ(Utf8File::read(outside + QStringLiteral("/Demo.xcodeproj/project.pbxproj")), "DEVELOPMENT_TEAM = OLD;\n");
    EXPECT_EQ(Utf8File::read(outside + QStringLiteral("/ContentView.swift")),
              "                    canGoBack: $store.canGoBack,\n");
}

TEST_F(AppleProjectToolHandlersTest, theBrowserFixerWorksOnThePathGiven)
{
    put(at("ContentView.swift"), ".id(tab.id)\n");
    // The reply lists one bullet for the one repair made in ContentView.swift.
    EXPECT_EQ(ToolExecutor::run(QStringLiteral("fix_web_browser"), {{"path", project}}, std::nullopt),
              "✅ Web browser fix applied:\n• ContentView: reload webview on URL change");
}
