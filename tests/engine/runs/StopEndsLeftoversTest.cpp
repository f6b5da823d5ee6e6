#include "engine/EngineFixture.h"

#include "platform/LingeringSandboxes.h"
#include "platform/ProcessRunner.h"
#include "platform/Sandbox.h"
#include "support/EventLoopWait.h"

#include <QTemporaryDir>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class StopEndsLeftoversTest : public EngineFixture {};

// A server one of the agent's commands left running in its sandbox ends when the user
// presses Stop: Stop leaves nothing of the agent's work running.
TEST_F(StopEndsLeftoversTest, StopEndsWhatTheAgentsCommandsLeftRunning)
{
    if (Sandbox::mechanism() == Sandbox::Mechanism::none)
        GTEST_SKIP() << "no sandbox on this machine";
    QTemporaryDir folder;
    Sandbox::Policy policy;
    policy.mechanism = Sandbox::mechanism();
    policy.writable = {folder.path()};
    ProcessRunner::Options options;
    options.executable = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"),
                         QStringLiteral("setsid sleep %1 > /dev/null 2>&1 &").arg(40000 + ::getpid() % 20000)};
    options.sandbox = policy;
    const ProcessRunner::Result result = ProcessRunner::run(options);
    ASSERT_EQ(result.exitCode, 0) << result.error.toStdString();
    ASSERT_TRUE(result.leftRunning);
    ASSERT_FALSE(LingeringSandboxes::leftRunning().isEmpty());
    // A program the user opened from the project (the Godot editor, a built app) is no
    // leftover: Stop leaves it to whoever started it.
    ProcessRunner::Options app;
    app.executable = QStringLiteral("sleep");
    app.arguments = {QStringLiteral("300")};
    app.sandbox = policy;
    const ProcessRunner::Detached opened = ProcessRunner::startDetached(app);
    ASSERT_GT(opened.pid, 0) << opened.error.toStdString();

    engine.stop();

    EXPECT_TRUE(processEventsUntil([] { return LingeringSandboxes::leftRunning().isEmpty(); }, 10s));
    EXPECT_FALSE(ProcessRunner::waitForDetached(opened.pid, 3s));
    ProcessRunner::terminateDetached(opened.pid);
    EXPECT_TRUE(ProcessRunner::waitForDetached(opened.pid, 10s));
}

} // namespace
