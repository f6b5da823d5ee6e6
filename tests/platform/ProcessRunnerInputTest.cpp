#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ProcessRunner::Ending;

namespace {

ProcessRunner::Result shWithInput(const QString& script, const QByteArray& input)
{
    ProcessRunner::Options options;
    options.executable = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"), script};
    options.standardInput = input;
    options.timeLimit = 20s;
    options.killGrace = 300ms;
    return ProcessRunner::run(options);
}

TEST(ProcessRunnerInputTest, InputLargerThanAPipeIsWrittenWhileOutputIsReadThenClosed)
{
    // Two megabytes echoed back: neither side may wait for the other to finish first.
    QByteArray input;
    for (int i = 0; input.size() < 2 * 1024 * 1024; ++i)
        input += "line " + QByteArray::number(i) + " \xc3\xa9\n";
    const auto result = shWithInput(QStringLiteral("cat; echo end-of-input"), input);
    EXPECT_EQ(result.ending, Ending::Exited);
    EXPECT_EQ(result.output, QString::fromUtf8(input) + QStringLiteral("end-of-input\n"));
}

TEST(ProcessRunnerInputTest, EmptyInputIsAtEndAtOnce)
{
    const auto result = shWithInput(QStringLiteral("read line; echo \"read:$?\""), QByteArray());
    EXPECT_EQ(result.ending, Ending::Exited);
    EXPECT_EQ(result.output, QStringLiteral("read:1\n"));
}

TEST(ProcessRunnerInputTest, ChildThatNeverReadsNeitherStallsNorSignalsTheApplication)
{
    // Without care, writing to a reader that is gone raises SIGPIPE and ends the tests.
    const auto result = shWithInput(QStringLiteral("echo bye"), QByteArray(8 * 1024 * 1024, 'x'));
    EXPECT_EQ(result.ending, Ending::Exited);
    EXPECT_EQ(result.output, QStringLiteral("bye\n"));
    EXPECT_EQ(result.exitCode, 0);
}

} // namespace

namespace {

TEST(ProcessRunnerInputTest, OutputThatIsNotUtf8IsFlagged)
{
    EXPECT_FALSE(shWithInput(QStringLiteral("printf '\\303\\251'"), {}).invalidUtf8);
    EXPECT_TRUE(shWithInput(QStringLiteral("printf 'a\\377b'"), {}).invalidUtf8);
    // A sequence cut off by the end of the output.
    EXPECT_TRUE(shWithInput(QStringLiteral("printf 'a\\303'"), {}).invalidUtf8);
}

} // namespace
