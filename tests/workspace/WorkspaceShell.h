#pragma once

#include "support/EventLoopWait.h"

#include "platform/ProcessRunner.h"
#include "platform/WorkPool.h"

#include <QFuture>
#include <gtest/gtest.h>

// A real shell in `folder`, run off the main thread as the agent's commands are.
inline QFuture<ProcessRunner::Result> startShellIn(const QString& folder, const QString& script)
{
    return WorkPool::run([script, folder] {
        ProcessRunner::Options options;
        options.executable = QStringLiteral("/bin/sh");
        options.arguments = {QStringLiteral("-c"), script};
        options.workingDirectory = folder;
        return ProcessRunner::run(options);
    });
}

inline void expectShellSucceeded(const QFuture<ProcessRunner::Result>& run)
{
    const ProcessRunner::Result result = run.result();
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString() << result.error.toStdString();
}

// The shell while the main loop goes on (and the workspace follows what it changes).
inline void runShellIn(const QString& folder, const QString& script)
{
    QFuture<ProcessRunner::Result> run = startShellIn(folder, script);
    ASSERT_TRUE(processEventsUntil([&] { return run.isFinished(); }, std::chrono::seconds(60)));
    expectShellSucceeded(run);
}

// The shell while the main loop is held, as it is while the window is busy: whatever the
// shell changes, however long it takes on a loaded machine, waits for the loop and
// reaches its watches together once the shell is done.
inline void runShellWhileBusy(const QString& folder, const QString& script)
{
    QFuture<ProcessRunner::Result> run = startShellIn(folder, script);
    run.waitForFinished();
    expectShellSucceeded(run);
}
