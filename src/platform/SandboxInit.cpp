#include "platform/SandboxInit.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace SandboxInit {

namespace {

// How long what the sandbox runs has between SIGTERM and its end.
constexpr long kGraceMs = 2000;
// How long a job the command left behind may take to end by itself before it counts as
// left running (a shell's `wait`-less pipeline winding down).
constexpr int kSettleTries = 20;
constexpr long kSettleStepNs = 5'000'000;

// What the keeper tells the leader when the command ended.
struct Outcome {
    int status; // the command's wait status
    int alone;  // nothing of the command's is left: the keeper ends too
};

// The leader's keeper, held by a process descriptor (under bubblewrap it is no child of
// the leader's, whose id another process could take once it ended), for the handler that
// passes a stop on (the leader is a forked child of its own: this is its copy).
volatile int g_keeper = -1;

void passOn(int signal)
{
    if (g_keeper >= 0)
        ::syscall(SYS_pidfd_send_signal, g_keeper, signal, nullptr, 0);
}

void takeSignal(int) {}

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signals the keeper reads from a descriptor: its children's ends and the stops.
sigset_t watchedSignals()
{
    sigset_t watched;
    sigemptyset(&watched);
    sigaddset(&watched, SIGCHLD);
    for (int signal : kStopSignals)
        sigaddset(&watched, signal);
    return watched;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void sleepNs(long nanoseconds)
{
    timespec pause{0, nanoseconds};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

long nowMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Dies as the command died, so that the application reads the command's own end.
[[noreturn]] void mirror(int status)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        setHandler(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::kill(::getpid(), signal);
        ::_exit(128 + signal);
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// Closes every descriptor from 3 on but the given ones (-1 entries are skipped).
void closeAllBut(int a, int b, int c)
{
    int kept[3] = {a, b, c};
    std::sort(kept, kept + 3);
    unsigned from = 3;
    for (int fd : kept) {
        if (fd < int(from))
            continue;
        if (unsigned(fd) > from)
            ::syscall(SYS_close_range, from, unsigned(fd) - 1, 0U);
        from = unsigned(fd) + 1;
    }
    ::syscall(SYS_close_range, from, ~0U, 0U);
}

// Calls `act` with each child of this (single-threaded) process; false when the list
// could not be read.
template <typename Act>
bool forEachChild(Act act)
{
    const int fd = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[8192];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (count < 0)
        return false;
    // A full buffer may end inside a number: that one waits for the next look.
    const ssize_t usable = count == ssize_t(sizeof buffer) ? count - 1 : count;
    pid_t pid = 0;
    bool inNumber = false;
    for (ssize_t i = 0; i < usable; ++i) {
        if (buffer[i] >= '0' && buffer[i] <= '9') {
            pid = pid * 10 + (buffer[i] - '0');
            inNumber = true;
        } else if (inNumber) {
            act(pid);
            pid = 0;
            inNumber = false;
        }
    }
    if (inNumber && count < ssize_t(sizeof buffer))
        act(pid);
    return true;
}

// The keeper's end, and everything's under it.
[[noreturn]] void endEverything(bool ownNamespace)
{
    // The kernel ends every process of a namespace whose init ends.
    if (ownNamespace)
        ::_exit(0);
    // A subreaper: what a killed child leaves becomes ours in turn, until nothing is left.
    for (int round = 0; round < 500; ++round) {
        const bool listed = forEachChild([](pid_t child) { ::kill(child, SIGKILL); });
        while (true) {
            const pid_t reaped = ::waitpid(-1, nullptr, WNOHANG);
            if (reaped < 0 && errno == ECHILD)
                ::_exit(0);
            if (reaped <= 0)
                break;
        }
        if (!listed)
            break;
        sleepNs(10'000'000);
    }
    // Children it cannot name: its own process group at least, itself included.
    ::kill(0, SIGKILL);
    ::_exit(0);
}

void askToEnd(bool ownNamespace)
{
    if (ownNamespace) {
        ::kill(-1, SIGTERM); // every process of the namespace but the init
        return;
    }
    ::kill(0, SIGTERM); // the keeper's own group (it takes the signal itself, once)
    forEachChild([](pid_t child) { ::kill(child, SIGTERM); });
}

// Whether nothing but the keeper is left, after a short while for jobs that end by
// themselves (reaped here).
bool settlesAlone()
{
    for (int tries = 0; tries < kSettleTries; ++tries) {
        while (true) {
            const pid_t reaped = ::waitpid(-1, nullptr, WNOHANG);
            if (reaped < 0 && errno == ECHILD)
                return true;
            if (reaped <= 0)
                break;
        }
        sleepNs(kSettleStepNs);
    }
    return false;
}

[[noreturn]] void keep(const Plan& plan, int report, pid_t command, int signals)
{
    bool stopping = false;
    long deadline = 0;
    for (;;) {
        for (;;) {
            int status = 0;
            const pid_t reaped = ::waitpid(-1, &status, WNOHANG);
            if (reaped == command && report >= 0) {
                // From here on the leader's end is the command's, not a stop.
                ::prctl(PR_SET_PDEATHSIG, 0, 0, 0, 0);
                const Outcome outcome{status, settlesAlone() ? 1 : 0};
                writeAll(report, &outcome, sizeof outcome);
                ::close(report);
                report = -1;
                if (outcome.alone)
                    ::_exit(0);
                continue;
            }
            if (reaped > 0)
                continue;
            if (reaped < 0 && errno == ECHILD)
                ::_exit(0);
            break;
        }
        if (stopping && nowMs() >= deadline)
            endEverything(plan.ownNamespace);
        pollfd fds[2] = {{signals, POLLIN, 0}, {plan.lifeline, POLLIN, 0}};
        const int timeout = stopping ? int(std::max(0L, deadline - nowMs())) : -1;
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            endEverything(plan.ownNamespace);
        // Nobody writes the lifeline: anything on it means the application is gone.
        if (fds[1].revents != 0)
            endEverything(plan.ownNamespace);
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info {};
            if (::read(signals, &info, sizeof info) == ssize_t(sizeof info) && info.ssi_signo != SIGCHLD
                && !stopping) {
                stopping = true;
                deadline = nowMs() + kGraceMs;
                askToEnd(plan.ownNamespace);
            }
        }
    }
}

// The keeper's side, from its fork on. Its signals are blocked (the leader blocked them
// before the fork) and read from a descriptor; pid 1 takes only signals it handles, so
// each has a handler too.
[[noreturn]] void runKeeper(const Plan& plan, int report, void (*startCommand)(const void*), const void* context)
{
    // A group of its own, so that a stop of the leader's group reaches it only as the
    // leader passes it on, and it can end what it keeps before anything kills it.
    ::setpgid(0, 0);
    ::prctl(PR_SET_NAME, "sandbox-init", 0, 0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0);
    if (plan.ownNamespace) {
        if (!plan.procMounted && ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
            fail(plan.status, Step::processes);
    } else if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) {
        fail(plan.status, Step::processes);
    }
    const sigset_t watched = watchedSignals();
    setHandler(SIGCHLD, takeSignal);
    for (int signal : kStopSignals)
        setHandler(signal, takeSignal);
    // A leader killed meanwhile must not take the keeper with it when it reports.
    setHandler(SIGPIPE, SIG_IGN);
    const int signals = ::signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0)
        fail(plan.status, Step::processes);

    const pid_t command = ::fork();
    if (command < 0)
        fail(plan.status, Step::processes);
    if (command == 0) {
        ::close(report);
        ::close(signals);
        setHandler(SIGCHLD, SIG_DFL);
        setHandler(SIGPIPE, SIG_DFL);
        for (int signal : kStopSignals)
            setHandler(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        startCommand(context);
        fail(plan.status, Step::exec);
    }
    // Nothing of the command's, nor of the application's, stays open here.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3 && null >= 0; ++fd)
        ::dup2(null, fd);
    closeAllBut(report, signals, plan.lifeline);
    keep(plan, report, command, signals);
}

// The keeper's id in bubblewrap's account of the sandbox it made ({"child-pid": 1234,
// ...}), read to its end: bubblewrap writes it in parts, and one written to a closed pipe
// would end it. -1 when bubblewrap made none.
pid_t childPidFrom(int info)
{
    static constexpr char kKey[] = "\"child-pid\"";
    char text[1024];
    size_t size = 0;
    for (;;) {
        // What does not fit is read all the same, and left out.
        char rest[256];
        const bool full = size == sizeof text - 1;
        const ssize_t count = full ? ::read(info, rest, sizeof rest) : ::read(info, text + size, sizeof text - 1 - size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        if (!full)
            size += size_t(count);
    }
    text[size] = 0;
    const char* digit = std::strstr(text, kKey);
    if (!digit)
        return -1;
    digit += sizeof kKey - 1;
    while (*digit == ':' || *digit == ' ')
        ++digit;
    long pid = 0;
    while (*digit >= '0' && *digit <= '9' && pid < 1L << 30)
        pid = pid * 10 + (*digit++ - '0');
    return pid > 0 ? pid_t(pid) : -1;
}

} // namespace

void fail(int status, Step step)
{
    const Report report{step, errno};
    writeAll(status, &report, sizeof report);
    ::_exit(127);
}

const Lifeline& lifeline()
{
    static Lifeline ends;
    static std::once_flag made;
    std::call_once(made, [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0)
            ends = {fds[0], fds[1]};
    });
    return ends;
}

void lead(const Plan& plan, void (*start)(const void*), const void* context)
{
    // Only the application holds the lifeline's write end: a keeper holding one too would
    // outlive it.
    ::close(plan.lifelineWrite);
    ::prctl(PR_SET_NAME, "sandbox-leader", 0, 0, 0);
    const sigset_t watched = watchedSignals();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &watched, &before);
    const pid_t child = ::fork();
    if (child < 0)
        fail(plan.status, Step::processes);
    if (child == 0) {
        ::close(plan.reportRead);
        if (!plan.keeperInBubblewrap)
            runKeeper(plan, plan.reportWrite, start, context);
        // Bubblewrap, in a group of its own for the same reason as the keeper's.
        ::close(plan.infoRead);
        ::setpgid(0, 0);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        start(context);
        fail(plan.status, Step::exec);
    }
    ::close(plan.reportWrite);
    pid_t keeper = child;
    if (plan.keeperInBubblewrap) {
        ::close(plan.infoWrite);
        keeper = childPidFrom(plan.infoRead);
        ::close(plan.infoRead);
    }
    // Without a keeper (bubblewrap failed before making one) a stop ends bubblewrap.
    g_keeper = int(::syscall(SYS_pidfd_open, keeper > 0 ? keeper : child, 0));
    for (int signal : kStopSignals)
        setHandler(signal, passOn);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    closeAllBut(plan.status, plan.reportRead, g_keeper);
    if (keeper > 0) {
        const Report started{Step::keeper, int(keeper)};
        writeAll(plan.status, &started, sizeof started);
    }
    ::close(plan.status);

    Outcome outcome {};
    ssize_t count = 0;
    do {
        count = ::read(plan.reportRead, &outcome, sizeof outcome);
    } while (count < 0 && errno == EINTR);
    if (count != ssize_t(sizeof outcome)) {
        // Bubblewrap that could not make the sandbox says why and exits with a status of its
        // own (below those it gives for a keeper's signal): that is the run's.
        int status = 0;
        pid_t reaped = -1;
        while (plan.keeperInBubblewrap && (reaped = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (reaped == child && WIFEXITED(status) && WEXITSTATUS(status) < 128)
            mirror(status);
        mirror(SIGKILL); // a wait status of "killed by SIGKILL": the keeper was, and the command with it
    }
    if (outcome.alone) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    mirror(outcome.status);
}

void closeAllOnExec()
{
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < 4096; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

void keepInside(const Plan& plan, void (*startCommand)(const void*), const void* context)
{
    // Bubblewrap has made every mount by now: the application learns that it did.
    const Report inside{Step::inside, 0};
    writeAll(plan.status, &inside, sizeof inside);
    // Nothing bubblewrap or the application left open here reaches the command.
    closeAllOnExec();
    const sigset_t watched = watchedSignals();
    ::sigprocmask(SIG_BLOCK, &watched, nullptr);
    runKeeper(plan, plan.reportWrite, startCommand, context);
}

} // namespace SandboxInit
