/*
 * Calls the Windows port through the declared tools and through the application's deployment
 * service, to check the way from arguments to answer. A scripted command set without a dotnet
 * script hides the SDK, so builds and runs end in known refusals and no real build is started. The
 * tools are also tried on a folder outside the workspace, where they must refuse and write
 * nothing.
 */
#include "WindowsPortFixture.h"

#include "services/distribution/WindowsDeploymentService.h"
#include "services/distribution/WindowsPortRun.h"
#include "services/tools/ToolDispatcher.h"
#include "support/DeclaredTools.h"
#include "support/EventLoopWait.h"

#include <QCoroTask>
#include <QFileInfo>

namespace {

class WindowsPortToolsTest : public WindowsPortFixture {
protected:
    void SetUp() override
    {
        WindowsPortFixture::SetUp();
        declareAllTools();
    }
    // The run behind the tools is shared by the whole process, so one left active would block the
    // next test's start.
    void TearDown() override
    {
        (void)WindowsPortRun::shared().stop();
        WindowsPortFixture::TearDown();
    }

    // Without a projectRoot the call has no project of its own to fall back on, so the path must
    // then come from the arguments.
    ToolResult call(const QString& name, const QVariantMap& args, const std::optional<QString>& projectRoot = std::nullopt)
    {
        return ToolExecutor::call(name, args, projectRoot, nullptr);
    }

    // Set up when the fixture is constructed, so dotnet is already hidden when SetUp runs.
    ScriptedCommands noDotnet{testHome.path("bin"), {"dotnet"}};
};

TEST_F(WindowsPortToolsTest, TheFiveToolsReachThePortInTheWorkspaceOnly)
{
    const QString root = makeProject("Notes");
    // No "path" is given here; the project comes from the call's projectRoot.
    const ToolResult deployed = call("deploy_windows_port", {}, root);
    EXPECT_TRUE(deployed.ok);
    EXPECT_TRUE(deployed.text.startsWith("✅ Windows MAUI scaffold ready → " + root + "/Windows")) << deployed.text.toStdString();

    const ToolResult built = call("build_windows_project", {{"path", root}});
    EXPECT_FALSE(built.ok);
    EXPECT_TRUE(built.text.startsWith("❌ Windows build failed\n\nInstall .NET SDK 8+")) << built.text.toStdString();

    const ToolResult run = call("run_windows_project", {{"path", root + "/Windows"}});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.text, "❌ dotnet SDK missing. Install from https://dotnet.microsoft.com/download");

    // Stopping when nothing runs counts as success, unlike a run or a build that could not start.
    const ToolResult stopped = call("stop_windows_project", {});
    EXPECT_TRUE(stopped.ok);
    EXPECT_EQ(stopped.text, "ℹ️ No active Windows run process.");

    // A folder outside the workspace gets no port, no build and no run.
    const QString outside = testHome.path("elsewhere");
    ASSERT_TRUE(QDir().mkpath(outside));
    for (const char* tool : {"deploy_windows_port", "build_windows_project", "run_windows_project", "build_windows_setup"}) {
        SCOPED_TRACE(tool);
        const ToolResult refused = call(tool, {{"path", outside}});
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.text.startsWith("❌ **Outside DUZIVE workspace**")) << refused.text.toStdString();
    }
    // The refusal has to come before the first folder is made, not after part of the port is
    // written.
    EXPECT_FALSE(QFileInfo::exists(outside + "/Windows"));
}

TEST_F(WindowsPortToolsTest, SetupBuildsLocallyUnlessToldFalse)
{
    const QString root = makeProject("Notes");
    // An invalid QVariant means the argument is left out of the call, which is not the same as
    // passing false.
    struct Case {
        const char* label;
        QVariant localBuild;
        bool builds;
    };
    // Only a false boolean or the text "false" in any case turns the build off. Other text such as
    // "no" keeps the default, which is to build.
    const Case cases[] = {
        {"absent", QVariant(), true},          {"boolean false", false, false}, {"text FALSE", "FALSE", false},
        {"text no", "no", true},               {"boolean true", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QVariantMap args{{"path", root}};
        if (c.localBuild.isValid())
            args.insert("local_build", c.localBuild);
        const ToolResult result = call("build_windows_setup", args);
        // Both ways fail here, so the text is what tells which of them was taken.
        EXPECT_FALSE(result.ok);
        // A local build first meets the missing SDK; a packaging alone the missing payload.
        EXPECT_EQ(result.text.contains("dotnet SDK not found"), c.builds) << result.text.toStdString();
        EXPECT_EQ(result.text.contains("Skipping local dotnet build"), !c.builds);
        // Clears the publish folder, so that nothing a case leaves there can change the outcome of
        // the next.
        QDir(root + "/Windows/stage/publish").removeRecursively();
    }
}

TEST_F(WindowsPortToolsTest, TheApplicationsServiceAnswersOffTheMainThread)
{
    const QString root = makeProject("Notes");
    WindowsDeploymentService& service = WindowsDeploymentService::shared();
    EXPECT_TRUE(service.generatePort(root).startsWith("✅"));
    // waitFor keeps the event loop running until the task is done, so work on another thread can
    // hand its result back.
    EXPECT_TRUE(QCoro::waitFor(service.buildWindowsProject(root)).startsWith("❌ Windows build failed\n\nInstall .NET SDK 8+"));
    // With false the build is skipped, so the answer is about the setup and not about the SDK.
    EXPECT_TRUE(QCoro::waitFor(service.buildWindowsSetup(root, false)).startsWith("❌ Windows setup build failed"));
    EXPECT_TRUE(QCoro::waitFor(service.runWindowsProject(root)).startsWith("❌ dotnet SDK missing."));
    EXPECT_EQ(service.stopWindowsRun(), "ℹ️ No active Windows run process.");
}

} // namespace
