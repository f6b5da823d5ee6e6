// The agent-run benchmark: the real engine and the real live views (the application's
// main window) against a scripted model on 127.0.0.1 that answers at once, and the
// shipped program itself for its start-up and idle figures. Run by hand on a quiet
// machine; it prints each figure beside its floor and a target, checks nothing, and
// exits non-zero only when it could not measure.
//
//   build/bench/duzive_agent_bench          everything (about half an hour)
//   BENCH_ONLY=start,idle ...               only those sections (steps,start,restore,bad,idle)
//   BENCH_IDLE_SECONDS=60 ...               a shorter idle measure (default 600)
//   BENCH_DEBUG=1 ...                       also the children's own output
//
// 1. Main-thread CPU per agent step of a 1,000-step run that writes a new file at every
//    step (what a scaffold or a refactor does), in the default layout with the chat
//    transcript visible; and of the older 200-step run that takes write_file, read_file
//    and run_terminal in turn with the terminal in the centre. The request is typed into
//    the main window's chat panel in Max mode; when a run reaches its step cap a
//    continuation is typed the same way. The cost of a step is the main thread's CPU
//    time between its model request and the next one, read on the server's thread; the
//    steps that end a run are left out. Floor: a kept-alive HTTP round trip to
//    127.0.0.1 plus a small atomic file write. These runs are benchmark children that
//    start the application as main() does, since only in the process can the step
//    boundaries be read.
// 2. Resident-set growth per step over the same steps.
// 3. The shipped program (`duzive` beside the bench folder, or BENCH_PROGRAM): process
//    start to its first painted frame, offscreen and under Xvfb, against an empty
//    QMainWindow (duzive_empty_window) on the same platform; and offscreen with a home
//    of 1,000 chats and one chat of 10,000 messages (which the launch reopens) against
//    an empty home. Every start has a fresh HOME; the median of three is shown.
// 4. The reopened long chat's restore: the longest time the main thread is held in the
//    eight seconds after the first frame (a benchmark child with a stall probe).
// 5. The shipped program idle, read from /proc: resident set against the empty window's,
//    its growth over the idle minutes, and the CPU of all its threads.
// 6. Bad input (a benchmark child): 500 files opened as tabs, a command that prints
//    4 MB, a read of a 4 MB file and a final reply of about 20,000 tokens; the longest
//    main-thread hold and the resident-set growth.

#include "agentrun/AppUnderBench.h"
#include "agentrun/BenchChild.h"
#include "agentrun/BenchClock.h"
#include "agentrun/BenchHome.h"
#include "agentrun/BenchTable.h"
#include "agentrun/FirstFrameWatch.h"
#include "agentrun/ProcessFigures.h"
#include "agentrun/RunDriver.h"
#include "agentrun/ScriptedAgentModel.h"
#include "agentrun/StallProbe.h"
#include "agentrun/StepFloor.h"
#include "agentrun/XvfbDisplay.h"

#include "app/MainWindow.h"
#include "app/VirovedAruzazApp.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/live/LiveState.h"
#include "services/workspace/WorkspaceStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>

using BenchTable::row;

namespace {

constexpr int kNewFileSteps = 1000;
constexpr int kNotesSteps = 200;
constexpr int kHistoryChats = 1000;
constexpr int kLongChatMessages = 10000;
constexpr int kStartRuns = 3;
constexpr int kWindowWidth = 1400;
constexpr int kWindowHeight = 900;
constexpr auto kIdleSettle = std::chrono::seconds(5);
constexpr auto kRestoreWatch = std::chrono::seconds(8);
constexpr int kOpenTabs = 500;
constexpr qsizetype kBigBytes = 4 * 1024 * 1024;
// Steps of the bad-input run: a command that prints 4 MB, then a read of a 4 MB file.
constexpr int kBadInputSteps = 2;

[[noreturn]] void endChild(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

void say(const char* word, long long value)
{
    std::printf("%s %lld\n", word, value);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- the children

// The bad-input child: 500 files opened as tabs, then, with them open, a run whose tools
// print and read 4 MB and whose final reply is about 20,000 tokens. Prints the longest
// main-thread hold while the 500 opens land together, and from the request to three
// seconds after the run ended, and the resident-set growth over it all.
void badInputs(AppUnderBench& bench, ScriptedAgentModel& model)
{
    const std::int64_t rssBefore = BenchClock::residentBytes();
    auto probe = std::make_shared<StallProbe>();
    probe->start();
    // The run is typed two seconds after the project opens; the tabs are all open by then.
    const QString project = RunDriver::driveOnce(
        bench, model, [&bench, probe, rssBefore] {
            // The final reply is laid out and painted after the run ended.
            QTimer::singleShot(3000, [&bench, probe, rssBefore] {
                say("MAX_STALL", probe->stop());
                say("RSS_GROWTH", BenchClock::residentBytes() - rssBefore);
                say("MESSAGES", bench.app().agent().live().messages().size());
                say("TABS", bench.app().workspace().tabs().size());
                endChild(0);
            });
        },
        [probe] {
            say("OPEN_STALL", probe->stop());
            probe->start();
        });
    QDir().mkpath(project + QStringLiteral("/big"));
    QDir().mkpath(project + QStringLiteral("/tabs"));
    QFile big(project + QLatin1Char('/') + QLatin1String(ScriptedAgentModel::kBigFile));
    if (!big.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "agent bench: cannot write %s\n", qPrintable(big.fileName()));
        endChild(2);
    }
    const QByteArray line = QByteArray("2026-12-16 12:00:00 INFO a line of a long build log, as tools print them\n");
    for (qsizetype written = 0; written < kBigBytes; written += line.size())
        big.write(line);
    big.close();
    for (int tab = 1; tab <= kOpenTabs; ++tab) {
        const QString path = project + QStringLiteral("/tabs/file_%1.txt").arg(tab, 3, 10, QLatin1Char('0'));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("one of many open files\n");
        file.close();
        (void)bench.app().workspace().openFile(QUrl::fromLocalFile(path));
    }
}

int runChild(int argc, char** argv, const QStringList& arguments)
{
    const QString mode = arguments.value(0);
    const int steps = arguments.value(3).toInt();
    const QString scenarioName = arguments.value(2);
    const auto scenario = scenarioName == QLatin1String("newFiles")  ? ScriptedAgentModel::Scenario::newFiles
                          : scenarioName == QLatin1String("bigInputs") ? ScriptedAgentModel::Scenario::bigInputs
                                                                        : ScriptedAgentModel::Scenario::notes;
    BenchClock::markMainThread();
    ScriptedAgentModel model(steps, scenario);
    BenchHome home(arguments.value(1), model.port());
    if (!home.ok()) {
        std::fprintf(stderr, "agent bench: cannot seed the home %s\n", qPrintable(arguments.value(1)));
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
    window.resize(kWindowWidth, kWindowHeight);
    if (mode == QLatin1String("restore")) {
        auto probe = std::make_shared<StallProbe>();
        new FirstFrameWatch(&window, [&bench, probe] {
            say("MESSAGES_AT_FIRST_FRAME", bench.app().agent().live().messages().size());
            const std::int64_t cpuBefore = BenchClock::mainThreadCpuNs();
            probe->start();
            QTimer::singleShot(kRestoreWatch, [&bench, probe, cpuBefore] {
                say("MAX_STALL", probe->stop());
                say("RESTORE_CPU", BenchClock::mainThreadCpuNs() - cpuBefore);
                say("MESSAGES", bench.app().agent().live().messages().size());
                endChild(0);
            });
        });
        return QApplication::exec();
    }
    if (mode == QLatin1String("run")) {
        // The window settles first (the model list, the restored chat), as a user waits
        // for it before typing.
        const bool terminalPanel = scenario == ScriptedAgentModel::Scenario::notes;
        new FirstFrameWatch(&window, [&bench, &model, steps, terminalPanel] {
            QTimer::singleShot(3000, [&bench, &model, steps, terminalPanel] {
                RunDriver::drive(bench, model, steps, terminalPanel);
            });
        });
        return QApplication::exec();
    }
    if (mode == QLatin1String("bad")) {
        new FirstFrameWatch(&window, [&bench, &model] { QTimer::singleShot(3000, [&bench, &model] { badInputs(bench, model); }); });
        return QApplication::exec();
    }
    std::fprintf(stderr, "agent bench: unknown child mode %s\n", qPrintable(mode));
    return 2;
}

// ---------------------------------------------------------------- the parent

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

bool reportRun(const char* title, const BenchChild::Output& run, int steps, std::int64_t floorNs, bool primary)
{
    const auto& samples = run.all("STEP");
    if (!run.ok || int(samples.size()) < steps + 1) {
        std::fprintf(stderr, "agent bench: the run gave %d of %d step samples\n", int(samples.size()), steps + 1);
        return false;
    }
    std::set<int> runEnds;
    for (const auto& numbers : run.all("RUN_END"))
        runEnds.insert(int(numbers.at(0)));
    // Sample k-1 is taken when step k's request arrives; step k costs what lies between
    // its request and the next.
    auto cpuMs = [&samples](int step) { return double(samples[step][0] - samples[step - 1][0]) / 1e6; };
    auto rssKiB = [&samples](int step) { return double(samples[step][1] - samples[step - 1][1]) / 1024.0; };
    auto wallMs = [&samples](int step) { return double(samples[step][2] - samples[step - 1][2]) / 1e6; };
    const double floorMs = double(floorNs) / 1e6;
    const double cpuEarly = meanOver(1, 10, runEnds, cpuMs);
    const double cpuLate = meanOver(steps - 9, steps, runEnds, cpuMs);
    const std::string late = "steps " + std::to_string(steps - 9) + "-" + std::to_string(steps);
    auto name = [](const char* what, const std::string& which) { return std::string(what) + ", " + which; };

    BenchTable::header(title);
    row(name("main-thread CPU per step", "steps 1-10"), cpuEarly, floorMs, "ms", primary ? "<= 10 ms" : "(today's scenario)");
    row(name("main-thread CPU per step", late), cpuLate, floorMs, "ms", primary ? "<= 1.2x steps 1-10" : "");
    row(late + " against steps 1-10", cpuLate, cpuEarly, "ms", primary ? "<= 1.2x" : "<= 1.5x");
    row(name("wall time per step", "steps 1-10"), meanOver(1, 10, runEnds, wallMs), -1, "ms", "(information)");
    row(name("wall time per step", late), meanOver(steps - 9, steps, runEnds, wallMs), -1, "ms", "(information)");
    row(name("RSS growth per step", "steps 1-10"), meanOver(1, 10, runEnds, rssKiB), -1, "KiB", "(information)");
    row(name("RSS growth per step", late), meanOver(steps - 9, steps, runEnds, rssKiB), -1, "KiB",
        primary ? "<= 50 KiB" : "not above steps 1-10");
    // Late memory per step over a wider window: single steps are noisy (the allocator
    // takes pages in chunks).
    const int wide = std::min(100, steps / 2);
    row("RSS growth per step, last " + std::to_string(wide) + " steps",
        double(samples[steps][1] - samples[steps - wide][1]) / 1024.0 / wide, -1, "KiB", primary ? "<= 50 KiB" : "");
    std::printf("  (floor: a kept-alive HTTP round trip to 127.0.0.1 and a small QSaveFile write, %.3f ms;"
                " resident set %.1f MiB at step 1, %.1f MiB at step %d; runs ended after steps:",
                floorMs, double(samples[0][1]) / 1048576.0, double(samples[steps][1]) / 1048576.0, steps);
    for (int end : runEnds)
        std::printf(" %d", end);
    std::printf("; other chat requests: %lld)\n", run.first("OTHER_CHATS"));
    return true;
}

struct Parent {
    QTemporaryDir work;
    QString self = QCoreApplication::applicationFilePath();
    QString emptyWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/duzive_empty_window");
    QString shipped = qEnvironmentVariableIsSet("BENCH_PROGRAM")
                          ? qEnvironmentVariable("BENCH_PROGRAM")
                          : QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../duzive")).absoluteFilePath();
    QString log;
    // Answers the shipped program's model and sync requests as it starts and idles.
    ScriptedAgentModel server{0, ScriptedAgentModel::Scenario::notes};
    int homes = 0;

    QStringList child(const QString& mode, const QString& home, const QString& scenario = {}, int steps = 0) const
    {
        return {QStringLiteral("--child"), mode, home, scenario, QString::number(steps)};
    }
    QString newHome(const QString& from = {})
    {
        const QString home = work.filePath(QStringLiteral("home-%1").arg(++homes));
        if (!from.isEmpty())
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, home});
        return home;
    }
    QProcessEnvironment shippedEnvironment(const QString& home, const QString& platform, const QString& display = {})
    {
        return BenchHome(home, server.port()).environment(platform, display);
    }
    QProcessEnvironment emptyEnvironment(const QString& platform, const QString& display = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (display.isEmpty())
            environment.remove(QStringLiteral("DISPLAY"));
        else
            environment.insert(QStringLiteral("DISPLAY"), display);
        return environment;
    }

    // The median start-to-first-frame milliseconds of three starts; each child is stopped
    // once it painted.
    double medianStart(const QString& program, const QStringList& arguments,
                       const std::function<QProcessEnvironment()>& environmentOfRun)
    {
        std::vector<double> times;
        for (int run = 0; run < kStartRuns; ++run) {
            QProcess child;
            const double ms = BenchChild::startToFirstFrame(child, program, arguments, environmentOfRun(), log, 120);
            BenchChild::stop(child);
            if (ms < 0)
                return -1;
            times.push_back(ms);
        }
        return BenchTable::median(times);
    }

    bool stepRuns(std::int64_t floorNs)
    {
        std::printf("running %d agent steps that write a new file each...\n", kNewFileSteps);
        std::fflush(stdout);
        const bool newFiles = reportRun("1. Main-thread CPU and memory per agent step: 1,000 steps, a new file at every step",
                                        BenchChild::run(self, child(QStringLiteral("run"), newHome(), QStringLiteral("newFiles"), kNewFileSteps),
                                                        QProcessEnvironment::systemEnvironment(), log, 5400),
                                        kNewFileSteps, floorNs, true);
        std::printf("\nrunning %d agent steps of the notes scenario...\n", kNotesSteps);
        std::fflush(stdout);
        const bool notes = reportRun("2. The same for 200 steps of write_file, read_file and run_terminal, terminal in the centre",
                                     BenchChild::run(self, child(QStringLiteral("run"), newHome(), QStringLiteral("notes"), kNotesSteps),
                                                     QProcessEnvironment::systemEnvironment(), log, 1800),
                                     kNotesSteps, floorNs, false);
        return newFiles && notes;
    }

    bool startUps(const QString& history)
    {
        std::printf("\nmeasuring start-ups of %s...\n", qPrintable(shipped));
        std::fflush(stdout);
        const QString offscreen = QStringLiteral("offscreen");
        const double emptyHome = medianStart(shipped, {}, [&] { return shippedEnvironment(newHome(), offscreen); });
        const double historyHome = history.isEmpty() ? -1
                                                     : medianStart(shipped, {}, [&] {
                                                           return shippedEnvironment(newHome(history), offscreen);
                                                       });
        const double emptyWindowMs = medianStart(emptyWindow, {}, [&] { return emptyEnvironment(offscreen); });
        double xEmptyHome = -1;
        double xEmptyWindow = -1;
        XvfbDisplay display;
        if (display.ok()) {
            const QString xcb = QStringLiteral("xcb");
            xEmptyHome = medianStart(shipped, {}, [&] { return shippedEnvironment(newHome(), xcb, display.name()); });
            xEmptyWindow = medianStart(emptyWindow, {}, [&] { return emptyEnvironment(xcb, display.name()); });
        }
        BenchTable::header("3. Start-up of the shipped program: process start to its first painted frame (median of 3)");
        row("cold start offscreen, against an empty QMainWindow", emptyHome, emptyWindowMs, "ms", "<= 2x");
        if (display.ok())
            row("cold start under Xvfb, against an empty QMainWindow", xEmptyHome, xEmptyWindow, "ms", "<= 1.5x");
        else
            std::printf("  (no Xvfb on this machine: the X11 start-up is not measured)\n");
        row("first frame, 1,000 chats + a 10,000-message chat", historyHome, emptyHome, "ms", "<= 1.3x the empty home");
        return emptyHome > 0 && emptyWindowMs > 0 && historyHome > 0;
    }

    bool restore(const QString& history)
    {
        const BenchChild::Output run = BenchChild::run(self, child(QStringLiteral("restore"), newHome(history)),
                                                       QProcessEnvironment::systemEnvironment(), log, 300);
        if (!run.ok || !run.has("MAX_STALL"))
            return false;
        BenchTable::header("4. The long chat's restore, in the 8 s after the first frame");
        row("longest hold of the main thread", double(run.first("MAX_STALL")) / 1e6, -1, "ms", "<= 16 ms");
        row("main-thread CPU in those seconds", double(run.first("RESTORE_CPU")) / 1e6, -1, "ms", "(information)");
        std::printf("  (messages shown at the first frame: %lld; after 8 s: %lld)\n", run.first("MESSAGES_AT_FIRST_FRAME"),
                    run.first("MESSAGES"));
        return true;
    }

    bool badInputs()
    {
        std::printf("\nrunning the bad-input scenario...\n");
        std::fflush(stdout);
        const BenchChild::Output run
            = BenchChild::run(self, child(QStringLiteral("bad"), newHome(), QStringLiteral("bigInputs"), kBadInputSteps),
                              QProcessEnvironment::systemEnvironment(), log, 600);
        if (!run.ok || !run.has("MAX_STALL"))
            return false;
        BenchTable::header("6. Bad input: 500 open tabs, a command printing 4 MB, a 4 MB file read, a 20,000-token reply");
        row("longest hold, 500 files opened at once", double(run.first("OPEN_STALL")) / 1e6, -1, "ms", "(information)");
        row("longest hold, the run with 500 tabs open", double(run.first("MAX_STALL")) / 1e6, -1, "ms", "<= 100 ms");
        row("resident-set growth", double(run.first("RSS_GROWTH")) / 1048576.0, -1, "MiB", "(bounded)");
        std::printf("  (messages in the chat at the end: %lld; tabs open: %lld)\n", run.first("MESSAGES"), run.first("TABS"));
        return true;
    }

    struct IdleFigures {
        double startRssMiB = -1;
        double endRssMiB = -1;
        double peakGrowthMiB = 0;
        double cpuMsPerSecond = -1;
        QString busiest;
        double busiestMsPerSecond = 0;
    };

    // Starts `program`, waits for its first frame and the settling seconds, then reads it
    // every few seconds for `seconds`.
    IdleFigures idle(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                     int seconds)
    {
        IdleFigures figures;
        QProcess child;
        if (BenchChild::startToFirstFrame(child, program, arguments, environment, log, 120) < 0)
            return figures;
        std::this_thread::sleep_for(kIdleSettle);
        const qint64 pid = child.processId();
        const auto before = ProcessFigures::threadTimes(pid);
        // Threads that come and go (a lookup, a pool thread) count too: the process's own
        // total, not the sum of the threads alive at both readings.
        const std::int64_t cpuBefore = ProcessFigures::processCpuNs(pid);
        const std::int64_t startNs = BenchClock::monotonicNs();
        figures.startRssMiB = double(ProcessFigures::residentBytes(pid)) / 1048576.0;
        for (int waited = 0; waited < seconds && child.state() == QProcess::Running; waited += 5) {
            std::this_thread::sleep_for(std::chrono::seconds(5));
            const double rss = double(ProcessFigures::residentBytes(pid)) / 1048576.0;
            figures.peakGrowthMiB = std::max(figures.peakGrowthMiB, rss - figures.startRssMiB);
        }
        const auto after = ProcessFigures::threadTimes(pid);
        const std::int64_t cpuAfter = ProcessFigures::processCpuNs(pid);
        const double elapsedS = double(BenchClock::monotonicNs() - startNs) / 1e9;
        figures.endRssMiB = double(ProcessFigures::residentBytes(pid)) / 1048576.0;
        figures.cpuMsPerSecond
            = double(cpuAfter - cpuBefore) / 1e6 / elapsedS;
        for (const auto& thread : after) {
            std::int64_t earlier = 0;
            for (const auto& old : before) {
                if (old.tid == thread.tid)
                    earlier = old.cpuNs;
            }
            const double msPerSecond = double(thread.cpuNs - earlier) / 1e6 / elapsedS;
            if (msPerSecond > figures.busiestMsPerSecond) {
                figures.busiestMsPerSecond = msPerSecond;
                figures.busiest = thread.name;
            }
        }
        BenchChild::stop(child);
        return figures;
    }

    bool idleWindow()
    {
        const int seconds = qEnvironmentVariableIsSet("BENCH_IDLE_SECONDS") ? qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS")
                                                                             : 600;
        std::printf("\nmeasuring the idle shipped program and the empty window for %d s each...\n", seconds);
        std::fflush(stdout);
        const QString offscreen = QStringLiteral("offscreen");
        server.keepConnectionsAlive();
        const IdleFigures app = idle(shipped, {}, shippedEnvironment(newHome(), offscreen), seconds);
        const IdleFigures floor = idle(emptyWindow, {QStringLiteral("--stay")}, emptyEnvironment(offscreen), seconds);
        if (app.startRssMiB < 0 || floor.startRssMiB < 0)
            return false;
        BenchTable::header("5. The shipped program idle (offscreen), read from /proc");
        row("resident set, against an empty QMainWindow", app.endRssMiB, floor.endRssMiB, "MiB", "<= 2x");
        row("largest RSS growth over " + std::to_string(seconds) + " idle seconds",
            app.peakGrowthMiB, -1, "MiB", "none (floor's own growth shown below)");
        row("CPU of all threads per second", app.cpuMsPerSecond, floor.cpuMsPerSecond, "ms", "about zero");
        std::printf("  (busiest thread: %s, %.3f ms a second; the empty window grew %.2f MiB and used %.3f ms a second)\n",
                    qPrintable(app.busiest), app.busiestMsPerSecond, floor.peakGrowthMiB, floor.cpuMsPerSecond);
        return true;
    }
};

int runParent()
{
    Parent parent;
    parent.work.setAutoRemove(false);
    if (!parent.work.isValid()) {
        std::fprintf(stderr, "agent bench: no temporary folder\n");
        return 2;
    }
    parent.log = parent.work.filePath(QStringLiteral("children.log"));
    std::printf("DUZIVE agent-run benchmark (work folder %s)\n", qPrintable(parent.work.path()));
    std::fflush(stdout);
    if (!QFileInfo(parent.shipped).isExecutable()) {
        std::fprintf(stderr, "agent bench: no shipped program at %s (set BENCH_PROGRAM)\n", qPrintable(parent.shipped));
        return 2;
    }
    const std::int64_t floorNs = StepFloor::measure(parent.work.path());
    if (floorNs < 0) {
        std::fprintf(stderr, "agent bench: the HTTP floor could not be measured\n");
        return 2;
    }
    const QStringList only = qEnvironmentVariable("BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto wanted = [&only](const char* part) { return only.isEmpty() || only.contains(QLatin1String(part)); };

    bool ok = true;
    if (wanted("steps"))
        ok = parent.stepRuns(floorNs) && ok;
    QString history;
    if (wanted("start") || wanted("restore")) {
        history = parent.work.filePath(QStringLiteral("history-template"));
        if (!BenchChild::run(parent.self, parent.child(QStringLiteral("seed"), history), QProcessEnvironment::systemEnvironment(),
                             parent.log, 600)
                 .ok)
            history.clear();
    }
    if (wanted("start"))
        ok = parent.startUps(history) && ok;
    if (wanted("restore"))
        ok = !history.isEmpty() && parent.restore(history) && ok;
    if (wanted("bad"))
        ok = parent.badInputs() && ok;
    if (wanted("idle"))
        ok = parent.idleWindow() && ok;
    std::fflush(stdout);
    if (!ok) {
        std::fprintf(stderr, "agent bench: some figures could not be measured; the children's output is in %s\n",
                     qPrintable(parent.work.path()));
        return 1;
    }
    parent.work.setAutoRemove(true);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        QStringList arguments;
        for (int i = 2; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        return runChild(argc, argv, arguments);
    }
    // The benchmark's own children paint offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    return runParent();
}
