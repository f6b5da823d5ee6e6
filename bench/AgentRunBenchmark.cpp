// The agent-run benchmark: the real engine and the real live views (the application's
// main window, offscreen) against a scripted model on 127.0.0.1 that answers at once.
// Run by hand on a quiet machine; it prints each figure beside its floor and a target,
// checks nothing, and exits non-zero only when it could not measure.
//
//   build/bench/duzive_agent_bench          everything (about two to four minutes)
//   BENCH_DEBUG=1 build/bench/duzive_agent_bench
//                                           also the children's own output and every
//                                           chat request the scripted model answers
//
// 1. Main-thread CPU per agent step, steps 1-10 and 191-200 of a 200-step run. A step is
//    one agent-loop model request and the one tool call it asks for (write_file,
//    read_file or run_terminal on a notes folder, after a few lines of situation and
//    plan). The request is typed into the main window's chat panel in Max mode with
//    Super Max; when a run reaches its step cap a continuation is typed the same way,
//    until 200 steps were taken. The cost of a step is the main thread's CPU time
//    between its model request and the next one, read on the server's thread. The
//    steps that end a run (and so include the next request being typed) are left out.
//    Floor: a kept-alive HTTP round trip to 127.0.0.1 plus a small atomic file write.
// 2. Resident-set growth per step over the same steps.
// 3. Time from process start to the main window's first painted frame with a home of
//    1,000 chats and one chat of 10,000 messages (which the launch reopens), against
//    an empty home; and that cold start against an empty Qt window (duzive_empty_window).
//    Every start is a child process with a fresh HOME; the median of a few is shown.
// 4. Main-thread CPU per second of an idle, shown main window once start-up settled.
//
// The children are this program with "--child <mode> <home>": the live views shown are
// the chat transcript with its live run block, the status column with "Plans & Thoughts",
// and the centre's agent activity panel with the reasoning timeline and the live
// activity feed, in a 1400x900 window.

#include "agentrun/AppUnderBench.h"
#include "agentrun/BenchClock.h"
#include "agentrun/BenchHome.h"
#include "agentrun/FirstFrameWatch.h"
#include "agentrun/ScriptedAgentModel.h"
#include "agentrun/StepFloor.h"

#include "app/MainWindow.h"
#include "app/VirovedAruzazApp.h"
#include "models/AgentMode.h"
#include "models/MainPanel.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/live/LiveState.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/chat/ChatPanelController.h"
#include "views/workspace/AgentCenterView.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kSteps = 200;
constexpr int kHistoryChats = 1000;
constexpr int kLongChatMessages = 10000;
constexpr int kStartRuns = 3;
constexpr int kWindowWidth = 1400;
constexpr int kWindowHeight = 900;
constexpr auto kIdleSettle = std::chrono::seconds(5);
constexpr auto kIdleMeasure = std::chrono::seconds(10);
constexpr auto kStallLimit = std::chrono::seconds(120);

const QString kFirstRequest
    = QStringLiteral("create a file note_001.md that says milk and bread, then create the next note files and check each");
const QString kContinueRequest = QStringLiteral("create the next note files that say milk and bread and check each");

bool debugging()
{
    return qEnvironmentVariableIsSet("BENCH_DEBUG");
}

void say(const char* format, long long a, long long b = 0)
{
    std::printf(format, a, b);
    std::fflush(stdout);
}

[[noreturn]] void endChild(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// ---------------------------------------------------------------- the children

// The run: the first request once the window settled, a continuation whenever a run
// ends short of the last step, the samples once it is taken.
void driveRun(AppUnderBench& bench, ScriptedAgentModel& model)
{
    VirovedAruzazApp& app = bench.app();
    // The chat panel of the workspace's agent column, the one its composer sends through.
    const AgentCenterView* column = bench.window().findChild<AgentCenterView*>();
    ChatPanelController* controller
        = column ? column->findChild<ChatPanelController*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!controller) {
        std::fprintf(stderr, "agent bench: no chat panel in the main window\n");
        endChild(3);
    }
    // What a user does first: Max mode in the toolbar, the project folder opened, and
    // the agent activity panel in the centre.
    app.registry().setAgentMode(AgentMode::max);
    // A project in the workspace's projects folder, where agents may write.
    const QString project = ToolExecutor::defaultProjectsRoot() + QStringLiteral("/BenchNotes");
    model.setProject(project);
    QDir().mkpath(project + QStringLiteral("/notes"));
    app.workspace().openFolder(QUrl::fromLocalFile(project), false, false);
    app.workspace().setMainPanel(MainPanel::terminal);

    LiveState& live = app.agent().live();
    auto typeRequest = [controller, &live](const QString& text) {
        controller->setInput(text);
        if (debugging())
            std::fprintf(stderr, "agent bench: typing, can send %d\n", int(controller->canSend()));
        controller->submit();
        if (debugging()) {
            QTimer::singleShot(5000, controller, [&live] {
                std::fprintf(stderr, "agent bench: 5 s later running %d, %d messages, status %s\n", int(live.isRunning()),
                             int(live.messages().size()), qPrintable(live.statusLine()));
                for (const ChatMessage& message : live.messages())
                    std::fprintf(stderr, "agent bench: message: %s\n", qPrintable(message.text.left(300)));
            });
        }
    };
    // Only the end of a run the benchmark typed counts: opening the folder switches the
    // chat, which announces "not running" too.
    auto started = std::make_shared<bool>(false);
    QObject::connect(&live, &LiveState::isRunningChanged, controller, [&live, &model, typeRequest, started] {
        const int taken = model.stepsTaken();
        if (live.isRunning()) {
            *started = true;
            return;
        }
        if (!*started || taken > kSteps)
            return;
        *started = false;
        if (debugging()) {
            std::fprintf(stderr, "agent bench: running %d, %d messages, status %s\n", int(live.isRunning()),
                         int(live.messages().size()), qPrintable(live.statusLine()));
            for (const ChatMessage& message : live.messages().mid(std::max<qsizetype>(0, live.messages().size() - 4)))
                std::fprintf(stderr, "agent bench: run ended; message: %s\n", qPrintable(message.text.left(300)));
        }
        if (taken == 0) {
            std::fprintf(stderr, "agent bench: the run ended before its first model step\n");
            endChild(4);
        }
        say("RUN_END %lld\n", taken);
        QTimer::singleShot(0, [typeRequest] { typeRequest(kContinueRequest); });
    });
    // The folder opens and the panel changes before the user types.
    QTimer::singleShot(2000, controller, [typeRequest] { typeRequest(kFirstRequest); });

    // Once the request of the step after the last arrived, the samples are printed; a
    // run that stops asking (a question the benchmark cannot answer, a refusal) ends the
    // child instead of hanging it.
    std::thread([&model] {
        int last = -1;
        auto lastMove = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const int taken = model.stepsTaken();
            if (taken > kSteps) {
                for (const ScriptedAgentModel::Sample& sample : model.samples())
                    std::printf("STEP %lld %lld %lld\n", static_cast<long long>(sample.mainCpuNs),
                                static_cast<long long>(sample.residentBytes), static_cast<long long>(sample.wallNs));
                say("OTHER_CHATS %lld\n", model.otherChats());
                endChild(0);
            }
            if (taken != last) {
                last = taken;
                lastMove = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastMove > kStallLimit) {
                std::fprintf(stderr, "agent bench: the run stalled at step %d\n", taken);
                endChild(5);
            }
        }
    }).detach();
}

int runChild(int argc, char** argv, const QString& mode, const QString& root)
{
    BenchClock::markMainThread();
    ScriptedAgentModel model(kSteps);
    BenchHome home(root, model.port());
    if (!home.ok()) {
        std::fprintf(stderr, "agent bench: cannot seed the home %s\n", qPrintable(root));
        return 2;
    }
    home.enter();
    if (mode == QLatin1String("seed")) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("DUZIVE"));
        return BenchHome::seedHistory(kHistoryChats, kLongChatMessages) ? 0 : 2;
    }

    QApplication qt(argc, argv);
    AppUnderBench bench;
    MainWindow& window = bench.window();
    if (mode == QLatin1String("startup")) {
        new FirstFrameWatch(&window, [&bench] {
            say("FIRST_FRAME %lld\n", BenchClock::monotonicNs());
            say("MESSAGES %lld\n", bench.app().agent().live().messages().size());
            endChild(0);
        });
        return QApplication::exec();
    }
    window.resize(kWindowWidth, kWindowHeight);
    if (mode == QLatin1String("idle")) {
        std::thread([] {
            std::this_thread::sleep_for(kIdleSettle);
            const std::int64_t before = BenchClock::mainThreadCpuNs();
            const std::int64_t start = BenchClock::monotonicNs();
            std::this_thread::sleep_for(kIdleMeasure);
            say("IDLE %lld %lld\n", BenchClock::mainThreadCpuNs() - before, BenchClock::monotonicNs() - start);
            endChild(0);
        }).detach();
        return QApplication::exec();
    }
    if (mode == QLatin1String("run")) {
        // The window settles first (the model list, the restored chat), as a user waits
        // for it before typing.
        new FirstFrameWatch(&window, [&bench, &model] {
            QTimer::singleShot(3000, [&bench, &model] { driveRun(bench, model); });
        });
        return QApplication::exec();
    }
    std::fprintf(stderr, "agent bench: unknown child mode %s\n", qPrintable(mode));
    return 2;
}

// ---------------------------------------------------------------- the parent

struct ChildOutput {
    bool ok = false;
    std::int64_t startedNs = 0;
    std::map<QString, std::vector<std::vector<long long>>> lines; // first word -> numbers of each line
};

ChildOutput startChild(const QString& program, const QStringList& arguments, const QString& logFile, int timeoutSeconds)
{
    ChildOutput output;
    QProcess child;
    if (debugging())
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        child.setStandardErrorFile(logFile, QIODevice::Append);
    output.startedNs = BenchClock::monotonicNs();
    child.start(program, arguments);
    if (!child.waitForStarted(30'000) || !child.waitForFinished(timeoutSeconds * 1000)) {
        child.kill();
        child.waitForFinished(10'000);
        std::fprintf(stderr, "agent bench: %s %s did not finish (log: %s)\n", qPrintable(program),
                     qPrintable(arguments.join(QLatin1Char(' '))), qPrintable(logFile));
        return output;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        std::vector<long long> numbers;
        for (qsizetype i = 1; i < words.size(); ++i)
            numbers.push_back(words[i].toLongLong());
        output.lines[QString::fromLatin1(words.first())].push_back(numbers);
    }
    output.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!output.ok)
        std::fprintf(stderr, "agent bench: %s ended with status %d (log: %s)\n",
                     qPrintable(arguments.join(QLatin1Char(' '))), child.exitCode(), qPrintable(logFile));
    return output;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void header(const char* title)
{
    std::printf("\n%s\n  %-44s %12s %12s %8s  %s\n", title, "measure", "value", "floor", "ratio", "target");
}

void row(const char* name, double value, double floor, const char* unit, const char* target)
{
    char floorText[32] = "-";
    char ratioText[32] = "-";
    if (floor > 0) {
        std::snprintf(floorText, sizeof floorText, "%.3f", floor);
        std::snprintf(ratioText, sizeof ratioText, "%.2fx", value / floor);
    }
    std::printf("  %-44s %9.3f %-2s %9s %-2s %8s  %s\n", name, value, unit, floorText, floor > 0 ? unit : "", ratioText,
                target);
}

// The mean of `cost(k)` over steps first..last, leaving out the steps that end a run.
double meanOver(int first, int last, const std::set<int>& runEnds, const std::function<double(int)>& cost)
{
    double sum = 0;
    int count = 0;
    for (int step = first; step <= last; ++step) {
        if (runEnds.count(step))
            continue;
        sum += cost(step);
        ++count;
    }
    return count ? sum / count : -1;
}

bool reportRun(const ChildOutput& run, std::int64_t floorNs)
{
    const auto& steps = run.lines.count(QStringLiteral("STEP")) ? run.lines.at(QStringLiteral("STEP"))
                                                                  : std::vector<std::vector<long long>>{};
    if (!run.ok || int(steps.size()) < kSteps + 1) {
        std::fprintf(stderr, "agent bench: the run gave %d of %d step samples\n", int(steps.size()), kSteps + 1);
        return false;
    }
    std::set<int> runEnds;
    if (run.lines.count(QStringLiteral("RUN_END"))) {
        for (const auto& numbers : run.lines.at(QStringLiteral("RUN_END")))
            runEnds.insert(int(numbers.at(0)));
    }
    // Sample k-1 is taken when step k's request arrives; step k costs what lies between
    // its request and the next.
    auto cpuMs = [&steps](int step) { return double(steps[step][0] - steps[step - 1][0]) / 1e6; };
    auto rssKiB = [&steps](int step) { return double(steps[step][1] - steps[step - 1][1]) / 1024.0; };
    auto wallMs = [&steps](int step) { return double(steps[step][2] - steps[step - 1][2]) / 1e6; };
    const double floorMs = double(floorNs) / 1e6;
    const double cpuEarly = meanOver(1, 10, runEnds, cpuMs);
    const double cpuLate = meanOver(kSteps - 9, kSteps, runEnds, cpuMs);

    header("1. Main-thread CPU per agent step (200-step run, Max mode with Super Max)");
    row("main-thread CPU per step, steps 1-10", cpuEarly, floorMs, "ms", "within a few times the floor");
    row("main-thread CPU per step, steps 191-200", cpuLate, floorMs, "ms", "within a few times the floor");
    row("step 191-200 against step 1-10", cpuLate, cpuEarly, "ms", "<= 1.5x");
    row("wall time per step, steps 1-10", meanOver(1, 10, runEnds, wallMs), -1, "ms", "(information)");
    row("wall time per step, steps 191-200", meanOver(kSteps - 9, kSteps, runEnds, wallMs), -1, "ms", "(information)");
    std::printf("  (floor: a kept-alive HTTP round trip to 127.0.0.1 and a small QSaveFile write, %.3f ms;"
                " runs ended after steps:",
                floorMs);
    for (int end : runEnds)
        std::printf(" %d", end);
    std::printf("; other chat requests: %lld)\n",
                run.lines.count(QStringLiteral("OTHER_CHATS")) ? run.lines.at(QStringLiteral("OTHER_CHATS")).front().at(0)
                                                               : -1LL);

    const double rssEarly = meanOver(1, 10, runEnds, rssKiB);
    const double rssLate = meanOver(kSteps - 9, kSteps, runEnds, rssKiB);
    header("2. Resident-set growth per agent step");
    row("RSS growth per step, steps 1-10", rssEarly, -1, "KiB", "(information)");
    row("RSS growth per step, steps 191-200", rssLate, -1, "KiB", "flat: not above steps 1-10");
    row("RSS growth over the whole run", double(steps[kSteps][1] - steps[0][1]) / (1024.0 * 1024.0), -1, "MiB",
        "(information)");
    std::printf("  (resident set at step 1: %.1f MiB, at step 200: %.1f MiB)\n", double(steps[0][1]) / 1048576.0,
                double(steps[kSteps][1]) / 1048576.0);
    return true;
}

// The median milliseconds from start to the first painted frame of `runs` starts.
double medianStart(const QString& program, const QStringList& arguments, const QString& logFile,
                   const std::function<QStringList(int)>& argumentsOfRun, long long* messages)
{
    std::vector<double> times;
    for (int run = 0; run < kStartRuns; ++run) {
        const QStringList args = argumentsOfRun ? argumentsOfRun(run) : arguments;
        const ChildOutput start = startChild(program, args, logFile, 300);
        if (!start.ok || !start.lines.count(QStringLiteral("FIRST_FRAME")))
            return -1;
        times.push_back(double(start.lines.at(QStringLiteral("FIRST_FRAME")).front().at(0) - start.startedNs) / 1e6);
        if (messages && start.lines.count(QStringLiteral("MESSAGES")))
            *messages = start.lines.at(QStringLiteral("MESSAGES")).front().at(0);
    }
    return median(times);
}

int runParent()
{
    QTemporaryDir work;
    work.setAutoRemove(false);
    if (!work.isValid()) {
        std::fprintf(stderr, "agent bench: no temporary folder\n");
        return 2;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString emptyWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/duzive_empty_window");
    const QString log = work.filePath(QStringLiteral("children.log"));
    auto child = [&work](const QString& mode, const QString& home) {
        return QStringList{QStringLiteral("--child"), mode, work.filePath(home)};
    };
    std::printf("DUZIVE agent-run benchmark (work folder %s)\n", qPrintable(work.path()));
    std::fflush(stdout);

    const std::int64_t floorNs = StepFloor::measure(work.path());
    if (floorNs < 0) {
        std::fprintf(stderr, "agent bench: the HTTP floor could not be measured\n");
        return 2;
    }
    std::printf("running 200 agent steps...\n");
    std::fflush(stdout);
    const bool ran = reportRun(startChild(self, child(QStringLiteral("run"), QStringLiteral("run-home")), log, 1800), floorNs);

    std::printf("\nmeasuring start-ups...\n");
    std::fflush(stdout);
    bool started = startChild(self, child(QStringLiteral("seed"), QStringLiteral("history-template")), log, 600).ok;
    long long restored = -1;
    const double emptyMs = medianStart(self, {}, log, [&child](int run) {
        return child(QStringLiteral("startup"), QStringLiteral("empty-home-%1").arg(run));
    }, nullptr);
    const double largeMs = started ? medianStart(self, {}, log, [&child, &work](int run) {
        const QString home = QStringLiteral("history-home-%1").arg(run);
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), work.filePath(QStringLiteral("history-template")),
                                                 work.filePath(home)});
        return child(QStringLiteral("startup"), home);
    }, &restored) : -1;
    const double windowMs = medianStart(emptyWindow, {}, log, nullptr, nullptr);
    started = emptyMs > 0 && largeMs > 0 && windowMs > 0;
    if (started) {
        header("3. Start-up: process start to the main window's first painted frame (median of 3)");
        row("first frame, 1,000 chats + a 10,000-message chat", largeMs, emptyMs, "ms", "<= 1.3x the empty history");
        row("cold start (empty history) against an empty Qt window", emptyMs, windowMs, "ms", "<= 2x the empty window");
        std::printf("  (messages of the reopened chat at the first frame: %lld)\n", restored);
    }

    std::printf("\nmeasuring the idle window for %lld s...\n", static_cast<long long>(kIdleMeasure.count()));
    std::fflush(stdout);
    const ChildOutput idle = startChild(self, child(QStringLiteral("idle"), QStringLiteral("idle-home")), log, 120);
    const bool idled = idle.ok && idle.lines.count(QStringLiteral("IDLE"));
    if (idled) {
        const auto& numbers = idle.lines.at(QStringLiteral("IDLE")).front();
        header("4. Idle: main-thread CPU of a shown main window, no run, no typing");
        row("main-thread CPU per second", double(numbers.at(0)) / 1e6 / (double(numbers.at(1)) / 1e9), -1, "ms",
            "< 2 ms a second (floor 0)");
    }
    std::fflush(stdout);
    if (!(ran && started && idled)) {
        std::fprintf(stderr, "agent bench: some figures could not be measured; the children's output is in %s\n",
                     qPrintable(work.path()));
        return 1;
    }
    work.setAutoRemove(true);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // Every child, the empty window too, paints offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    return runParent();
}
