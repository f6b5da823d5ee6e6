/*
 * Runs real commands through runTerminal and shell and checks the two results a run can have: the
 * text returned to the caller, and the events a TerminalEventRecorder collects while it is in
 * place. The stream handler is set by a free function and not per run, so a test creates its
 * recorder before the command it observes. A nonzero exit status shows up in both results, as a
 * closing line of the text and as a number in the End event. Many commands sleep on purpose, to
 * separate two writes, hold a pipe open or outlast a limit.
 */
#include "EnvironmentScope.h"
#include "TerminalEventRecorder.h"

#include "platform/CancelToken.h"
#include "services/tools/LoginShell.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/TerminalStream.h"
#include "support/DeclaredTools.h"
#include "support/EventLoopWait.h"
#include "ToolLayerFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <thread>

using namespace std::chrono_literals;
using Kind = TerminalStreamEvent::Kind;

namespace {

class ShellRunnerTest : public ToolLayerFixture {};

} // namespace

TEST_F(ShellRunnerTest, ResultTextOfOneRun)
{
    // The two expected texts differ where the runner adds words of its own. "echo partial; exit 2"
    // streams "partial\n" but returns "partial\n" plus "\n[exit 2]", which leaves a blank line
    // before the status. "(no output)" is likewise only in the returned text.
    struct Case {
        const char* command;
        QString expected;
        QString streamed; // what the output events carry
    };
    const Case cases[] = {
        {"printf 'hello\\n'", QStringLiteral("hello\n"), QStringLiteral("hello\n")},
        {"exit 3", QStringLiteral("\n[exit 3]"), QString()},
        {"true", QStringLiteral("(no output)"), QString()},
        {"echo out; echo err >&2", QStringLiteral("out\nerr\n"), QStringLiteral("out\nerr\n")},
        {"echo partial; exit 2", QStringLiteral("partial\n\n[exit 2]"), QStringLiteral("partial\n")},
        // A character split between two writes survives whole.
        {"printf '\\303'; sleep 0.05; printf '\\251\\n'", QStringLiteral("é\n"), QStringLiteral("é\n")},
        // Invalid bytes become U+FFFD, also a sequence cut off at the end.
        {"printf 'a\\377b'", QStringLiteral("a\uFFFDb"), QStringLiteral("a\uFFFDb")},
        {"printf 'a\\303'", QStringLiteral("a\uFFFD"), QStringLiteral("a\uFFFD")},
    };
    // Each command runs twice, first with no recorder and then with one, because listening must
    // not change the returned text. The recorder is made anew per case so that outputs of
    // different cases don't mix.
    for (const auto& c : cases) {
        EXPECT_EQ(ToolExecutor::runTerminal(QString::fromUtf8(c.command)), c.expected) << c.command;
        TerminalEventRecorder recorder;
        EXPECT_EQ(ToolExecutor::runTerminal(QString::fromUtf8(c.command)), c.expected) << "streaming: " << c.command;
        EXPECT_EQ(recorder.outputText(), c.streamed) << c.command;
    }
}

TEST_F(ShellRunnerTest, CapKeepsBothEndsAndCountsCharacters)
{
    // The text goes through a file and cat, as 150,000 characters would be too long for a single
    // command-line argument on Linux.
    QTemporaryDir dir;
    auto runPrinting = [&](const QString& text) {
        QFile file(dir.filePath(QStringLiteral("out.txt")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        return ToolExecutor::runTerminal(QStringLiteral("cat out.txt"), dir.path());
    };

    // 1 + 149,998 + 1 = 150,000 characters, exactly the cap, so nothing is cut and no marker
    // appears.
    const QString exact = QStringLiteral("b") + QStringLiteral("a").repeated(149'998) + QStringLiteral("c");
    EXPECT_EQ(runPrinting(exact), exact);

    // One character more, 150,001. The first 75,000 and the last 75,000 are kept and a single "a"
    // from the middle gives way to the marker, so the result is longer than the cap by the
    // marker's length. The distinct "b" and "c" prove that both ends survive.
    const QString over = QStringLiteral("b") + QStringLiteral("a").repeated(149'999) + QStringLiteral("c");
    const QString capped = runPrinting(over);
    const QString marker = QStringLiteral("\n…[truncated]…\n");
    EXPECT_EQ(capped.size(), 150'000 + marker.size());
    EXPECT_TRUE(capped.startsWith(QStringLiteral("ba")));
    EXPECT_TRUE(capped.endsWith(QStringLiteral("ac")));
    EXPECT_EQ(capped.mid(75'000, marker.size()), marker);

    // 150,000 characters of two code points each stay whole: characters, not units.
    const QString combined = QStringLiteral("e\u0301").repeated(150'000);
    EXPECT_EQ(runPrinting(combined), combined);
    // The 150,001st character pushes the text over the cap. The cut falls between whole
    // characters, 75,000 on each side, so no accent is parted from its "e".
    const QString capCombined = runPrinting(combined + QStringLiteral("e\u0301"));
    EXPECT_EQ(capCombined, QStringLiteral("e\u0301").repeated(75'000) + marker + QStringLiteral("e\u0301").repeated(75'000));
}

TEST_F(ShellRunnerTest, LargeOutputWithoutHandlerCompletes)
{
    // Three million bytes are far more than a pipe holds, so the command can only finish if its
    // output is drained while it runs, even with no handler set. What comes back is the capped
    // text.
    const QString result = ToolExecutor::runTerminal(QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x"));
    EXPECT_EQ(result.size(), 150'000 + QStringLiteral("\n…[truncated]…\n").size());
}

TEST_F(ShellRunnerTest, HandlerSeesBeginOutputsEndInOrder)
{
    QTemporaryDir dir;
    TerminalEventRecorder recorder;
    const QString command = QStringLiteral("echo one; sleep 0.05; echo two >&2; exit 4");
    EXPECT_EQ(ToolExecutor::runTerminal(command, dir.path()), QStringLiteral("one\ntwo\n\n[exit 4]"));

    const auto events = recorder.events();
    // At least three, not exactly four: how many Output events carry the two lines depends on how
    // the reads happen to fall. The loop below therefore checks the kind of everything between
    // first and last, and the joined text is compared as a whole.
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events.first().kind, Kind::BeginCommand);
    EXPECT_EQ(events.first().command, command);
    EXPECT_EQ(events.first().cwd, std::optional<QString>(dir.path()));
    EXPECT_EQ(events.last().kind, Kind::End);
    EXPECT_EQ(events.last().exitCode, std::optional<int>(4));
    for (qsizetype i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events.at(i).kind, Kind::Output);
        EXPECT_FALSE(events.at(i).text.isEmpty());
    }
    EXPECT_EQ(recorder.outputText(), QStringLiteral("one\ntwo\n"));
}

TEST_F(ShellRunnerTest, NoWorkingFolderGivesAbsentFolderInBegin)
{
    TerminalEventRecorder recorder;
    ToolExecutor::runTerminal(QStringLiteral("true"));
    const auto events = recorder.events();
    // A silent command sends Begin and End with no empty Output in between.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.first().cwd, std::nullopt);
    EXPECT_EQ(events.last().exitCode, std::optional<int>(0));
}

TEST_F(ShellRunnerTest, StartFailureIsErrorTextAndEndWithoutStatus)
{
    TerminalEventRecorder recorder;
    const QString result = ToolExecutor::runTerminal(QStringLiteral("echo hi"), testHome.path(QStringLiteral("missing-folder")));
    EXPECT_TRUE(result.startsWith(QStringLiteral("Error: "))) << result.toStdString();
    const auto events = recorder.events();
    // Begin is sent even though the process never starts, and End still follows, so a listener can
    // close what it opened. The missing exit code tells this apart from a command that ran and
    // failed.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.last().kind, Kind::End);
    EXPECT_EQ(events.last().exitCode, std::nullopt);

    EXPECT_TRUE(ToolExecutor::shell(QStringLiteral("/nonexistent/tool"), {}, std::nullopt).startsWith(QStringLiteral("Error: ")));
}

TEST_F(ShellRunnerTest, TimeLimitStopsTheCommandAfterStreamingWhatItWrote)
{
    QTemporaryDir dir;
    TerminalEventRecorder recorder;
    QElapsedTimer timer;
    timer.start();
    // A job in a session of its own writes the witness after the command would have
    // written its late file.
    const QString result = ToolExecutor::runTerminal(
        QStringLiteral("setsid sh -c 'sleep 0.7; touch witness' >/dev/null 2>&1 </dev/null & "
                       "echo early; sleep 0.6; touch late; echo late"),
        dir.path(), nullptr, 300ms);
    // The limit of 300ms is printed in seconds, as 0.3s. The "early" already written is left out
    // of this text and reaches only the events.
    EXPECT_EQ(result, QStringLiteral("Error: command timed out after 0.3s"));
    EXPECT_LT(timer.elapsed(), 3000);
    const auto events = recorder.events();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, Kind::End);
    EXPECT_EQ(recorder.outputText(), QStringLiteral("early\n"));
    // Waiting for the witness makes the next check meaningful. The limit strikes at 0.3s, "late"
    // would be due at 0.6s and the witness at 0.7s, so once the witness exists a surviving command
    // would have made its file. setsid puts the witness job outside the killed process group, and
    // its redirections keep it off the output pipe.
    ASSERT_TRUE(processEventsUntil([&dir] { return QFile::exists(dir.filePath(QStringLiteral("witness"))); }));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("late"))));
}

TEST_F(ShellRunnerTest, CommandsReadNothingFromTheApplicationsInput)
{
    // read meets end of input at once and returns 1. If the command could wait for input, the 5s
    // limit would turn the hang into a failed comparison.
    EXPECT_EQ(ToolExecutor::runTerminal(QStringLiteral("read answer; echo \"status $?\""), std::nullopt, nullptr, 5s),
              QStringLiteral("status 1\n"));
}

TEST_F(ShellRunnerTest, CancelKillsTheWholeProcessGroupAtOnce)
{
    QTemporaryDir dir;
    // The thread cancels a copy of this token while the run watches the original, so copies have
    // to share one cancelled state.
    CancelToken token;
    // Cancelled once the background child is started.
    std::thread canceller([token, running = dir.filePath(QStringLiteral("running"))] {
        // Gives up after 500 waits of 10ms, about 5s, and cancels anyway, so the thread ends even
        // if the file never appears.
        for (int i = 0; i < 500 && !QFile::exists(running); ++i)
            std::this_thread::sleep_for(10ms);
        token.cancel();
    });
    QElapsedTimer timer;
    timer.start();
    // The background child would keep the pipe open if only the shell were killed.
    const QString result = ToolExecutor::runTerminal(QStringLiteral("(sleep 30; touch survived) & touch running; sleep 30"),
                                                     dir.path(), &token);
    // A std::thread destroyed while still joinable ends the program, so the join comes before the
    // checks.
    canceller.join();
    EXPECT_EQ(result, QStringLiteral("Error: command cancelled"));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("survived"))));

    // A token cancelled before the start gives the same error text, without waiting out the 30s.
    CancelToken already;
    already.cancel();
    EXPECT_EQ(ToolExecutor::runTerminal(QStringLiteral("sleep 30"), std::nullopt, &already), QStringLiteral("Error: command cancelled"));
}

TEST_F(ShellRunnerTest, LoginShellKeepsTheApplicationsSearchPath)
{
    QTemporaryDir bin;
    const QString tool = bin.filePath(QStringLiteral("duzive-probe-tool"));
    QFile file(tool);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho found-it\n");
    // The script must be closed before it is run: this flushes its text, and Linux refuses to
    // execute a file that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EnvironmentScope path("PATH", EnvironmentScope::pathWith(bin.path()));
    EXPECT_EQ(ToolExecutor::runTerminal(QStringLiteral("duzive-probe-tool")), QStringLiteral("found-it\n"));

    // bash as login shell reads /etc/profile, which resets PATH on Debian.
    const QProcessEnvironment environment = ToolExecutor::loginShellEnvironment();
    EXPECT_EQ(ToolExecutor::shell(QStringLiteral("/bin/bash"), ToolExecutor::loginShellArguments(QStringLiteral("duzive-probe-tool")),
                                  std::nullopt, nullptr, &environment),
              QStringLiteral("found-it\n"));
}

// The streamed tools are the ones declared with `streamsTerminal`, under all their names.
class TerminalStreamingTools : public DeclaredToolsTest {};

TEST_F(TerminalStreamingTools, EveryNameOfTheStreamingToolsInDeclarationOrder)
{
    QStringList tools = ToolExecutor::terminalStreamingTools();
    // Checked before the sort, which destroys the declaration order. The full list below is
    // alphabetical, so a newly declared streaming tool or alias goes in at its sorted place.
    EXPECT_EQ(tools.first(), QStringLiteral("run_terminal"));
    tools.sort();
    EXPECT_EQ(tools, QStringList({"build_game", "build_project", "build_rom", "build_windows_project", "build_windows_setup",
                                  "debug_rom", "deploy_web_fix", "import_rom", "install_cron", "launch_mac_app", "open_xcode",
                                  "run_project_tests", "run_rom", "run_terminal", "run_windows_project", "scaffold_project",
                                  "scaffold_rom_studio", "server_clone_ops", "ssh_run", "test_project", "vadudev_ozu",
                                  "xcode_fix_signing", "xcode_run"}));
}

TEST_F(ShellRunnerTest, DirectRunsSendNoBeginAndHandlerRemovalStopsEvents)
{
    {
        TerminalEventRecorder recorder;
        // The argument reaches echo with its quote intact, as no shell parses it. A direct run has
        // no command line to announce, hence Output and End only.
        EXPECT_EQ(ToolExecutor::shell(QStringLiteral("/bin/echo"), {QStringLiteral("it's")}, std::nullopt), QStringLiteral("it's\n"));
        const auto events = recorder.events();
        ASSERT_EQ(events.size(), 2);
        EXPECT_EQ(events.at(0).kind, Kind::Output);
        EXPECT_EQ(events.at(1).kind, Kind::End);
    }
    // Removed mid-run: the later events of that run go nowhere.
    auto* recorder = new TerminalEventRecorder;
    std::thread remover([recorder] {
        // Waits for "first" to arrive, then clears the handler during the 0.3s sleep. The run goes
        // on and still returns both lines.
        recorder->waitFor([](const TerminalStreamEvent& e) { return e.kind == Kind::Output; });
        ToolExecutor::setTerminalStreamHandler({});
    });
    EXPECT_EQ(ToolExecutor::runTerminal(QStringLiteral("echo first; sleep 0.3; echo second")), QStringLiteral("first\nsecond\n"));
    remover.join();
    EXPECT_EQ(recorder->outputText(), QStringLiteral("first\n"));
    // The last recorded event is an Output, which shows that End was held back along with
    // "second".
    EXPECT_EQ(recorder->events().last().kind, Kind::Output);
    delete recorder;
}

TEST_F(ShellRunnerTest, BackgroundChildDoesNotHoldTheResult)
{
    QElapsedTimer timer;
    timer.start();
    // The subshell inherits the output pipe and holds it open for 3s. The result must come when
    // the shell itself exits and not at the end of the pipe, so "late" is missing and the time
    // stays under 2.5s.
    EXPECT_EQ(ToolExecutor::runTerminal(QStringLiteral("(sleep 3; echo late) & echo now")), QStringLiteral("now\n"));
    EXPECT_LT(timer.elapsed(), 2500);
}
