/*
 * Checks the path from the master source to a sandbox copy, its build and its entry in the project
 * registry. Opening the source makes a new copy and makes it active, while building uses the
 * active copy and makes one only if none is set. Each test starts with a small master that
 * compiles, and a snapshot of its files shows whether the work stayed in the copy. The registry is
 * shared by the whole process and is updated later through the event loop, so it is cleared around
 * each test and waited for where it matters.
 */
#include "services/selfbuild/SelfImprovementSandbox.h"

#include "foundation/DuziveInstallLayoutFixture.h"
#include "services/foundation/SandboxManager.h"
#include "services/projects/ProjectRegistry.h"
#include "support/EventLoopWait.h"
#include "support/TestClock.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

// An install whose master source is a tiny CMake program.
class SelfImprovementSandboxTest : public DuziveInstallLayoutFixture {
protected:
    // The order matters: the base prepares the home folder that the paths below need, and the
    // snapshot is taken last so that it includes the files just written.
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        installAt(inHome("DUZIVE"));
        ProjectRegistry::shared().setProjects({});
        writeFile(master() + "/CMakeLists.txt", "cmake_minimum_required(VERSION 3.16)\nproject(Tiny C)\nadd_executable(tiny main.c)\n");
        writeFile(master() + "/main.c", "int main(void) { return 0; }\n");
        masterBefore = listing(master());
    }
    // Empties the shared registry again, so no project of this test shows up in the next one.
    void TearDown() override
    {
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayoutFixture::TearDown();
    }

    QString master() const { return inHome("DUZIVE/Projects/VirovedAruzaz"); }
    QString sandboxes() const { return inHome("DUZIVE/Data/_sandbox_build/DUZIVE"); }

    // Every file below a folder with its content.
    static QStringList listing(const QString& folder)
    {
        // Each entry is "path=content", so an added, removed, renamed or edited file changes the
        // list. Empty folders do not show up. Paths are part of the entries, so only listings of
        // the same folder can be compared.
        QStringList entries;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            entries.append(path + '=' + QString::fromUtf8(readFile(path)));
        }
        // The iterator promises no order, so two listings are comparable only after sorting.
        entries.sort();
        return entries;
    }

    // The master as it was before the test body ran.
    QStringList masterBefore;
    // Sandboxes are named by the second they were made in.
    TestClock::Scope clock;
};

TEST_F(SelfImprovementSandboxTest, EachOpenMakesAFreshActiveSandboxAndRecordsIt)
{
    const ToolResult first = SelfImprovementLoop::openSourceProject();
    const std::optional<QString> firstSandbox = SandboxManager::activeSandboxPath();
    // The path is dereferenced below, so the test cannot go on without it.
    ASSERT_TRUE(firstSandbox);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.text, "🧪 **Safe-build sandbox ready**\n\nMaster source is **protected** — agents cannot write to:\n`" + master()
                         + "`\n\nWorking copy:\n`" + *firstSandbox
                         + "`\n\nAll edits and builds happen in the sandbox only.\nSay **build duzive** to compile in "
                           "sandbox, or edit files in chat targeting the sandbox path.\n\nWhen tests pass, say **Apply "
                           "changes to master** to merge sandbox → master.");
    EXPECT_TRUE(QFileInfo::exists(*firstSandbox + "/PROJECT.md"));
    // Part of the master's source, so its presence shows that the files were copied.
    EXPECT_TRUE(QFileInfo::exists(*firstSandbox + "/main.c"));

    // Without this step both copies would be made in the same second and get the same name.
    clock.clock().advance(std::chrono::seconds(1));
    SelfImprovementLoop::openSourceProject();
    const std::optional<QString> second = SandboxManager::activeSandboxPath();
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *firstSandbox);
    // The second copy stands beside the first and does not replace it.
    EXPECT_EQ(QDir(sandboxes()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);

    // The registry learns of it on the main thread, after the answer.
    ASSERT_TRUE(processEventsUntil([&] {
        const QList<ScaffoldedProject> projects = ProjectRegistry::shared().projects();
        // Waits for the second path in particular, because the entry of the first sandbox may
        // arrive earlier. The newest project is expected at the front.
        return !projects.isEmpty() && projects.first().path == *second;
    }));
    const ScaffoldedProject recorded = ProjectRegistry::shared().projects().first();
    EXPECT_EQ(recorded.name, "DUZIVE-Sandbox");
    EXPECT_EQ(recorded.type, "apple_app");
    EXPECT_EQ(listing(master()), masterBefore);
}

TEST_F(SelfImprovementSandboxTest, WithoutMasterNothingIsCopiedOrWritten)
{
    QDir(master()).removeRecursively();
    // Both calls run before the loop body starts, so the checks after the loop cover the two
    // together.
    for (const ToolResult& result : {SelfImprovementLoop::openSourceProject(), SelfImprovementLoop::buildDuziveInSandbox()}) {
        EXPECT_EQ(result.text, "❌ DUZIVE master source not found at " + master());
        EXPECT_FALSE(result.ok);
    }
    EXPECT_FALSE(SandboxManager::activeSandboxPath());
    // A folder that does not exist also lists as empty, so this holds whether or not the parent
    // folder was made.
    EXPECT_TRUE(QDir(sandboxes()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SelfImprovementSandboxTest, BuildCopiesOnlyWhenNoSandboxIsActive)
{
    // With no active sandbox, this one call makes the copy, activates it and builds it.
    const ToolResult built = SelfImprovementLoop::buildDuziveInSandbox();
    const std::optional<QString> sandbox = SandboxManager::activeSandboxPath();
    ASSERT_TRUE(sandbox);
    EXPECT_TRUE(built.ok);
    EXPECT_TRUE(built.text.startsWith("✅ **Build Successful in Sandbox**\n\n`" + *sandbox + "`")) << built.text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(*sandbox + "/build-sandbox/tiny"));

    // The active sandbox is reused as it is: a broken file there fails the build.
    writeFile(*sandbox + "/main.c", "int main(void) { return missing_name; }\n");
    const ToolResult failed = SelfImprovementLoop::buildDuziveInSandbox();
    // A new copy would have brought back the working main.c and succeeded, so the failure proves
    // the reuse.
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.text.startsWith("❌ Sandbox build failed")) << failed.text.toStdString();
    EXPECT_TRUE(failed.text.contains("missing_name"));

    // A deleted active sandbox is reported, not replaced by a new copy.
    QDir(*sandbox).removeRecursively();
    // The path is still set although its folder is gone, and a set path is enough to prevent a new
    // copy.
    EXPECT_EQ(SelfImprovementLoop::buildDuziveInSandbox().text,
              "❌ No active sandbox. Say **build duzive** or **improve duzive** first.");
    EXPECT_TRUE(QDir(sandboxes()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // Neither the builds nor the broken edit in the sandbox reached the master.
    EXPECT_EQ(listing(master()), masterBefore);
}

} // namespace
