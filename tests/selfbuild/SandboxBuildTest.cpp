/*
 * Runs real cmake configure and build steps on a one-file C program and checks the message made
 * from their outcome. It therefore needs cmake and a working C compiler on the machine. The
 * sandbox to build is either the active one, which has to be set beforehand, or a path given in
 * the call.
 */
#include "services/selfbuild/SandboxBuild.h"

#include "foundation/DuziveInstallLayoutFixture.h"
#include "services/foundation/SandboxManager.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Real cmake builds of a small program in a sandbox folder.
class SandboxBuildTest : public DuziveInstallLayoutFixture {
protected:
    // Writes a complete project whose only variable part is the C source, so the caller decides
    // whether it compiles. The checks inside do not stop the test, because fatal ones cannot be
    // used in a function that returns a value.
    QString sandboxWith(const QByteArray& source)
    {
        const QString sandbox = inHome("DUZIVE/Data/_sandbox_build/DUZIVE/2026-01-01T00-00-00Z");
        makeDir(sandbox);
        EXPECT_TRUE(writeTestFile(sandbox + "/CMakeLists.txt",
                                  "cmake_minimum_required(VERSION 3.16)\nproject(Tiny C)\nadd_executable(tiny main.c)\n"));
        EXPECT_TRUE(writeTestFile(sandbox + "/main.c", source));
        return sandbox;
    }
};

TEST_F(SandboxBuildTest, ASandboxThatBuildsIsReportedAndTheMasterIsLeftAlone)
{
    const QString none = "❌ No active sandbox. Say **build duzive** or **improve duzive** first.";
    ToolResult result = SandboxManager::buildInSandbox();
    EXPECT_EQ(result.text, none);
    EXPECT_FALSE(result.ok);
    // A path that is set but has no folder behind it gets the same answer as no path at all.
    SandboxManager::setActiveSandboxPath(inHome("DUZIVE/Data/_sandbox_build/DUZIVE/gone"));
    result = SandboxManager::buildInSandbox();
    EXPECT_EQ(result.text, none);
    EXPECT_FALSE(result.ok);

    const QString sandbox = sandboxWith("int main(void) { return 0; }\n");
    SandboxManager::setActiveSandboxPath(sandbox);
    result = SandboxManager::buildInSandbox();
    EXPECT_EQ(result.text,
              "✅ **Build Successful in Sandbox**\n\n`" + sandbox
                  + "`\n\nMaster was not modified. Say **Apply changes to master** when you want to promote these changes.");
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(QFileInfo::exists(sandbox + "/build-sandbox/tiny"));
    // No master was created in this test, so one appearing here would have come from the build.
    EXPECT_FALSE(QFileInfo::exists(SandboxManager::masterPath()));
}

TEST_F(SandboxBuildTest, AFailingBuildShowsTheStartOfBothSteps)
{
    const QString sandbox = sandboxWith("int main(void) { return undefined_name; }\n");
    const ToolResult result = SandboxManager::buildInSandbox(sandbox);
    EXPECT_FALSE(result.ok);
    const QString& text = result.text;
    ASSERT_TRUE(text.startsWith("❌ Sandbox build failed\n\ncmake configure:\n")) << text.toStdString();
    const qsizetype buildPart = text.indexOf("\n\ncmake build (tail):\n");
    // The position is -1 when the second heading is missing, and the length checks below depend on
    // it.
    ASSERT_GT(buildPart, 0);
    EXPECT_LE(buildPart - qsizetype(strlen("❌ Sandbox build failed\n\ncmake configure:\n")), 800);
    // The compiler's complaint has to survive the shortening, or the message would not tell what
    // went wrong.
    EXPECT_TRUE(text.contains("undefined_name")) << text.toStdString();
    EXPECT_LE(text.size() - buildPart - qsizetype(strlen("\n\ncmake build (tail):\n")), 1200);

    // A configure that fails does not build at all.
    ASSERT_TRUE(writeTestFile(sandbox + "/CMakeLists.txt", "this is not cmake(\n"));
    // Drops what the first run configured, so the broken project starts from nothing.
    QDir(sandbox + "/build-sandbox").removeRecursively();
    EXPECT_TRUE(SandboxManager::buildInSandbox(sandbox).text.endsWith("cmake build (tail):\n(not run: the configure step failed)"));
}

} // namespace
