#pragma once

#include "support/EventLoopWait.h"

#include "platform/ProcessRunner.h"
#include "platform/WorkPool.h"

#include <QFuture>
#include <gtest/gtest.h>

// A real shell in `folder`, run off the main thread as the agent's commands are, while
// the main loop goes on (and the workspace follows what it changes).
inline void runShellIn(const QString& folder, const QString& script)
{
    QFuture<ProcessRunner::Result> run = WorkPool::run([script, folder] {
        ProcessRunner::Options options;
        options.executable = QStringLiteral("/bin/sh");
        options.arguments = {QStringLiteral("-c"), script};
        options.workingDirectory = folder;
        return ProcessRunner::run(options);
    });
    ASSERT_TRUE(processEventsUntil([&] { return run.isFinished(); }, std::chrono::seconds(60)));
    const ProcessRunner::Result result = run.result();
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString() << result.error.toStdString();
}
