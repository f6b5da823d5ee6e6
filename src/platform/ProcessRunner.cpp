#include "platform/ProcessRunner.h"

#include "platform/CancelToken.h"
#include "platform/PlatformPaths.h"
#include "platform/CStringList.h"
#include "platform/LingeringSandboxes.h"
#include "platform/SandboxedSpawn.h"
#include "platform/Utf8StreamDecoder.h"
#include "platform/WorkPool.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <functional>
#include <future>
#include <utility>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <deque>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ProcessRunner {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Without a process file descriptor the loop looks at the child this often.
constexpr milliseconds kExitPollTick{20};

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;

    bool open()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read.reset(fds[0]);
        write.reset(fds[1]);
        return true;
    }
};

QString describeErrno(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// One output channel of the child: read as it arrives, decoded, collected and passed on.
class Channel {
public:
    Channel(Stream stream, QString& text, const Options& options)
        : m_stream(stream), m_text(text), m_options(options)
    {
    }

    FileDescriptor fd;

    // Reads what one poll reported; false at end of file or on a read error.
    bool readAvailable()
    {
        std::array<char, 65536> buffer;
        const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
        if (count < 0)
            return errno == EINTR || errno == EAGAIN;
        if (count == 0)
            return false;
        add(m_decoder.decode(QByteArray(buffer.data(), count)));
        return true;
    }

    // What the pipe holds at this moment, and no more: a background job that keeps
    // writing after the child ended must not keep the run going.
    void drainPending()
    {
        if (!fd.isOpen())
            return;
        int pending = 0;
        if (::ioctl(fd.get(), FIONREAD, &pending) != 0)
            pending = 0;
        QByteArray bytes;
        while (pending > 0) {
            std::array<char, 65536> buffer;
            const ssize_t count = ::read(fd.get(), buffer.data(), std::min<size_t>(buffer.size(), size_t(pending)));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            bytes.append(buffer.data(), count);
            pending -= int(count);
        }
        add(m_decoder.decode(bytes));
        add(m_decoder.finish());
        fd.reset();
    }

    bool hadInvalidBytes() const { return m_decoder.hadInvalidBytes(); }

private:
    void add(const QString& piece)
    {
        if (piece.isEmpty())
            return;
        m_text += piece;
        if (m_options.onOutput)
            m_options.onOutput(m_stream, piece);
    }

    Stream m_stream;
    QString& m_text;
    const Options& m_options;
    Utf8StreamDecoder m_decoder;
};

// A one-way socket to a child's standard input: ours for writing, without blocking, the
// child's for reading. A socket rather than a pipe, so that a child that exits without
// reading cannot raise SIGPIPE in the application (send() with MSG_NOSIGNAL reports EPIPE
// instead).
bool openInputSocket(FileDescriptor& ours, FileDescriptor& childs)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    ours.reset(fds[0]);
    childs.reset(fds[1]);
    ::shutdown(ours.get(), SHUT_RD);
    ::shutdown(childs.get(), SHUT_WR);
    const int flags = ::fcntl(ours.get(), F_GETFL);
    ::fcntl(ours.get(), F_SETFL, flags | O_NONBLOCK);
    return true;
}

// The child's standard input when the caller gives one: written as the child reads it.
class InputFeed {
public:
    FileDescriptor fd;
    FileDescriptor childEnd;

    bool open(const QByteArray& bytes)
    {
        if (!openInputSocket(fd, childEnd))
            return false;
        m_bytes = bytes;
        if (m_bytes.isEmpty())
            fd.reset();
        return true;
    }

    // Writes what the socket takes now; closes it when all is written or the child is
    // gone.
    void writeAvailable()
    {
        while (fd.isOpen()) {
            const ssize_t count = ::send(fd.get(), m_bytes.constData() + m_written,
                                         size_t(m_bytes.size() - m_written), MSG_NOSIGNAL);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    fd.reset();
                return;
            }
            m_written += count;
            if (m_written >= m_bytes.size())
                fd.reset();
        }
    }

private:
    QByteArray m_bytes;
    qsizetype m_written = 0;
};

} // namespace

bool InputChannel::write(const QByteArray& bytes)
{
    const std::lock_guard lock(m_lock);
    if (!m_open)
        return false;
    m_pending += bytes;
    if (m_wake)
        m_wake();
    return true;
}

bool InputChannel::isOpen() const
{
    const std::lock_guard lock(m_lock);
    return m_open;
}

// What the run touches of an InputChannel, under its lock.
struct InputChannelAccess {
    static void attach(InputChannel& channel, std::function<void()> wake)
    {
        const std::lock_guard lock(channel.m_lock);
        channel.m_wake = std::move(wake);
    }
    static bool hasPending(const InputChannel& channel)
    {
        const std::lock_guard lock(channel.m_lock);
        return !channel.m_pending.isEmpty();
    }
    // Hands the pending bytes to `send`, which answers how many it took, or -1 when the
    // child's input is gone for good.
    template <typename Send>
    static void drain(InputChannel& channel, Send send)
    {
        const std::lock_guard lock(channel.m_lock);
        while (!channel.m_pending.isEmpty()) {
            const ssize_t count = send(channel.m_pending);
            if (count < 0) {
                channel.m_open = false;
                channel.m_pending.clear();
                return;
            }
            if (count == 0)
                return;
            channel.m_pending.remove(0, count);
        }
    }
    // The run is over: the channel takes no more bytes and never wakes that run again
    // (its wake descriptor closes with the run).
    static void detach(InputChannel& channel)
    {
        const std::lock_guard lock(channel.m_lock);
        channel.m_open = false;
        channel.m_pending.clear();
        channel.m_wake = nullptr;
    }
};

namespace {

// The run's side of an InputChannel: an input socket kept open for the whole
// run and written whenever the channel holds bytes and the child reads.
class InputChannelFeed {
public:
    FileDescriptor fd;
    FileDescriptor childEnd;

    InputChannelFeed() = default;
    InputChannelFeed(const InputChannelFeed&) = delete;
    InputChannelFeed& operator=(const InputChannelFeed&) = delete;
    ~InputChannelFeed() { close(); }

    bool open(std::shared_ptr<InputChannel> channel, std::function<void()> wake)
    {
        if (!openInputSocket(fd, childEnd))
            return false;
        m_channel = std::move(channel);
        InputChannelAccess::attach(*m_channel, std::move(wake));
        return true;
    }

    bool hasPending() const { return m_channel && fd.isOpen() && InputChannelAccess::hasPending(*m_channel); }

    // Writes what the socket takes now and keeps the rest for the next poll.
    void writeAvailable()
    {
        if (!m_channel || !fd.isOpen())
            return;
        InputChannelAccess::drain(*m_channel, [this](const QByteArray& bytes) -> ssize_t {
            for (;;) {
                const ssize_t count = ::send(fd.get(), bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                if (count >= 0)
                    return count;
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return 0;
                // The child closed its input or is gone: later bytes have nowhere to go.
                fd.reset();
                return -1;
            }
        });
    }

    void close()
    {
        if (m_channel)
            InputChannelAccess::detach(*m_channel);
        m_channel.reset();
        fd.reset();
    }

private:
    std::shared_ptr<InputChannel> m_channel;
};

// A parent that ignores SIGCHLD hands that on to this process, and the system then reaps
// every child by itself: no exit status could be read, and a failed command would pass
// as finished. The children get the default back before one starts.
void restoreChildSignal()
{
    struct sigaction current {};
    if (::sigaction(SIGCHLD, nullptr, &current) != 0 || current.sa_handler != SIG_IGN)
        return;
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGCHLD, &standard, nullptr);
}

// The program that sets the parent-death signal in the child and then becomes the
// child's own program (util-linux; the signal survives the exec). Empty when missing.
const QString& parentDeathSetter()
{
    static const QString setter = [] {
        for (const char* candidate : {"/usr/bin/setpriv", "/bin/setpriv"}) {
            if (QFileInfo(QString::fromLatin1(candidate)).isExecutable())
                return QString::fromLatin1(candidate);
        }
        return QString();
    }();
    return setter;
}

// The options of a child that ends with the application: its program run through the
// setter, which asks for SIGKILL at its parent's end (an interactive shell ignores SIGTERM).
Options endingWithParent(const Options& options)
{
    Options wrapped = options;
    wrapped.executable = parentDeathSetter();
    wrapped.arguments = QStringList{QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("--"),
                                    options.executable}
        + options.arguments;
    wrapped.endWithApplication = false;
    return wrapped;
}

// Starts the child; the pid, or the error in words.
pid_t spawnChild(const Options& options, int inputFd, int outputFd, int errorFd, QString& error)
{
    restoreChildSignal();
    if (options.sandbox)
        return SandboxedSpawn::spawn(options, inputFd, outputFd, errorFd, error);
    if (options.endWithApplication && !parentDeathSetter().isEmpty()) {
        // The program is looked up here, as posix_spawnp would: the setter searches the
        // child's own PATH, which an environment of its own may lack.
        const QString program = options.executable.contains(QLatin1Char('/'))
            ? options.executable
            : Executables::find(options.executable);
        // Checked here too: past the setter, a program that cannot run would be the
        // setter's own failure (exit 127), not a start failure with its reason.
        const QFileInfo found(program);
        if (program.isEmpty() || !found.exists()) {
            error = options.executable + QStringLiteral(": ") + describeErrno(ENOENT);
            return -1;
        }
        if (found.isDir() || !found.isExecutable()) {
            error = options.executable + QStringLiteral(": ") + describeErrno(EACCES);
            return -1;
        }
        Options located = options;
        located.executable = program;
        return spawnChild(endingWithParent(located), inputFd, outputFd, errorFd, error);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    if (inputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    } else {
        // An agent's command must never read the keystrokes of the terminal the
        // application was started from, nor wait for them until its time limit.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // Nothing else of ours reaches the child: a descriptor a library opened without
    // close-on-exec (a listening socket, a store's file) would otherwise live on in a
    // shell or a server the agent started, keeping a port bound after DUZIVE quits.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    QByteArray folder;
    if (options.workingDirectory && !options.workingDirectory->isEmpty()) {
        folder = QFile::encodeName(*options.workingDirectory);
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own makes the child the leader of a new process group, so the
    // whole group can be stopped, and it has no controlling terminal to prompt on.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);

    CStringList arguments(QStringList{options.executable} + options.arguments);
    std::optional<CStringList> environment;
    if (options.environment)
        environment.emplace(options.environment->toStringList());
    char* const* envp = environment ? environment->data() : environ;

    const QByteArray program = QFile::encodeName(options.executable);
    pid_t pid = 0;
    const int status = program.contains('/')
        ? ::posix_spawn(&pid, program.constData(), &actions, &attributes, arguments.data(), envp)
        : ::posix_spawnp(&pid, program.constData(), &actions, &attributes, arguments.data(), envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        error = options.executable + QStringLiteral(": ") + describeErrno(status);
        return -1;
    }
    return pid;
}

int openProcessFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

// Stops the group once: SIGTERM now, SIGKILL when the grace has passed.
class GroupStopper {
public:
    GroupStopper(pid_t group, milliseconds grace) : m_group(group), m_grace(grace) {}

    bool started() const { return m_started; }
    void start()
    {
        if (m_started)
            return;
        m_started = true;
        m_killAt = SteadyClock::now() + m_grace;
        ::kill(-m_group, SIGTERM);
    }
    bool killDue(SteadyClock::time_point now) const { return m_started && !m_killed && now >= m_killAt; }
    void kill()
    {
        m_killed = true;
        ::kill(-m_group, SIGKILL);
    }
    SteadyClock::time_point killAt() const { return m_killAt; }
    bool killed() const { return m_killed; }

    // After the leader ended: the rest of the group gets the same grace, then SIGKILL.
    void finishGroup()
    {
        if (!m_started || m_killed)
            return;
        while (::kill(-m_group, 0) == 0 && SteadyClock::now() < m_killAt)
            ::usleep(10'000);
        if (::kill(-m_group, 0) == 0)
            kill();
    }

private:
    pid_t m_group;
    milliseconds m_grace;
    bool m_started = false;
    bool m_killed = false;
    SteadyClock::time_point m_killAt;
};

int pollTimeout(SteadyClock::time_point now, std::optional<SteadyClock::time_point> wakeAt, bool haveProcessFd)
{
    milliseconds timeout = milliseconds::max();
    if (wakeAt)
        timeout = std::max(milliseconds(0), std::chrono::ceil<milliseconds>(*wakeAt - now));
    if (!haveProcessFd)
        timeout = std::min(timeout, kExitPollTick);
    if (timeout == milliseconds::max())
        return -1;
    return int(std::min<milliseconds::rep>(timeout.count(), 60'000));
}

} // namespace

Result run(const Options& options)
{
    Result result;
    if (options.workingDirectory && !options.workingDirectory->isEmpty()
        && !QFileInfo(*options.workingDirectory).isDir()) {
        result.error = QStringLiteral("working folder ") + *options.workingDirectory + QStringLiteral(": ")
            + describeErrno(ENOENT);
        return result;
    }

    const auto stopRequested = [&] {
        return (options.cancel && options.cancel->isCancelled()) || WorkPool::isShuttingDown();
    };
    if (stopRequested()) {
        result.ending = Ending::Cancelled;
        return result;
    }

    Pipe output;
    Pipe errors;
    if (!output.open() || (!options.mergeErrors && !errors.open())) {
        result.error = QStringLiteral("could not create a pipe: ") + describeErrno(errno);
        return result;
    }
    // Cancel and shutdown only wake the loop; the loop itself stops the group, so a
    // signal never reaches a process id that was already reaped and reused.
    FileDescriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    const auto poke = [fd = wake.get()] {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    };
    CancelCallbackScope cancelScope(options.cancel, poke);
    CancelCallbackScope shutdownScope(&WorkPool::shutdownToken(), poke);

    InputFeed input;
    if (options.standardInput && !input.open(*options.standardInput)) {
        result.error = QStringLiteral("could not create the input channel: ") + describeErrno(errno);
        return result;
    }
    InputChannelFeed channelInput;
    if (!options.standardInput && options.input && !channelInput.open(options.input, poke)) {
        result.error = QStringLiteral("could not create the input channel: ") + describeErrno(errno);
        return result;
    }
    int childInput = -1;
    if (options.standardInput)
        childInput = input.childEnd.get();
    else if (options.input)
        childInput = channelInput.childEnd.get();
    const pid_t pid = spawnChild(options, childInput, output.write.get(),
                                 options.mergeErrors ? output.write.get() : errors.write.get(), result.error);
    output.write.reset();
    errors.write.reset();
    input.childEnd.reset();
    channelInput.childEnd.reset();
    if (pid <= 0)
        return result;
    if (options.onStarted)
        options.onStarted(pid);

    Channel outputChannel(Stream::Output, result.output, options);
    outputChannel.fd.reset(output.read.release());
    Channel errorChannel(Stream::Error, result.errorOutput, options);
    if (!options.mergeErrors)
        errorChannel.fd.reset(errors.read.release());

    FileDescriptor processFd(openProcessFd(pid));
    GroupStopper stopper(pid, options.killGrace);
    std::optional<Ending> stoppedFor;
    const std::optional<SteadyClock::time_point> deadline = options.timeLimit.count() > 0
        ? std::optional(SteadyClock::now() + options.timeLimit)
        : std::nullopt;

    int status = 0;
    bool leaderEnded = false;
    for (;;) {
        if (!leaderEnded) {
            const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
            if (reaped == pid || (reaped < 0 && errno != EINTR)) {
                if (!options.untilCancelled || stopper.started())
                    break;
                // A long-lived child that ended by itself: its group is still read, and
                // ended, at the cancel. The exited process is not polled any more.
                leaderEnded = true;
                processFd.reset();
            }
        }
        if (leaderEnded && stopRequested()) {
            stoppedFor = Ending::Cancelled;
            stopper.start();
            break;
        }

        const auto now = SteadyClock::now();
        if (!stopper.started()) {
            if (stopRequested())
                stoppedFor = Ending::Cancelled;
            else if (deadline && now >= *deadline)
                stoppedFor = Ending::TimedOut;
            if (stoppedFor)
                stopper.start();
        } else if (stopper.killDue(now)) {
            stopper.kill();
        }

        std::optional<SteadyClock::time_point> wakeAt;
        if (!stopper.started())
            wakeAt = deadline;
        else if (!stopper.killed())
            wakeAt = stopper.killAt();

        std::array<pollfd, 6> fds{};
        nfds_t count = 0;
        Channel* channels[6] = {};
        for (Channel* channel : {&outputChannel, &errorChannel}) {
            if (channel->fd.isOpen()) {
                channels[count] = channel;
                fds[count++] = {channel->fd.get(), POLLIN, 0};
            }
        }
        fds[count++] = {wake.get(), POLLIN, 0};
        if (input.fd.isOpen() && !stopper.started())
            fds[count++] = {input.fd.get(), POLLOUT, 0};
        else
            input.fd.reset();
        if (channelInput.hasPending() && !stopper.started())
            fds[count++] = {channelInput.fd.get(), POLLOUT, 0};
        if (processFd.isOpen())
            fds[count++] = {processFd.get(), POLLIN, 0};

        if (::poll(fds.data(), count, pollTimeout(now, wakeAt, processFd.isOpen() || leaderEnded)) < 0
            && errno != EINTR) {
            // Nothing left to wait with: end the child rather than leave it unreaped.
            stoppedFor = stoppedFor.value_or(Ending::Cancelled);
            stopper.start();
            stopper.kill();
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (channels[i] && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && !channels[i]->readAvailable()) {
                channels[i]->drainPending();
            }
            if (input.fd.isOpen() && fds[i].fd == input.fd.get() && fds[i].revents != 0)
                input.writeAvailable();
            if (channelInput.fd.isOpen() && fds[i].fd == channelInput.fd.get() && fds[i].revents != 0)
                channelInput.writeAvailable();
            if (fds[i].fd == wake.get() && (fds[i].revents & POLLIN)) {
                uint64_t value = 0;
                [[maybe_unused]] const ssize_t read = ::read(wake.get(), &value, sizeof value);
            }
        }
    }

    channelInput.close();
    // A stopped sandbox ends whole: its keeper is not in the child's group, and the leader
    // that passes the stop on may have ended already (a long-lived child).
    if (options.sandbox && stoppedFor)
        LingeringSandboxes::endLedBy(pid);
    stopper.finishGroup();
    outputChannel.drainPending();
    errorChannel.drainPending();

    if (WIFSIGNALED(status)) {
        result.crashed = true;
        result.exitCode = WTERMSIG(status);
    } else {
        result.exitCode = WEXITSTATUS(status);
    }
    result.invalidUtf8 = outputChannel.hadInvalidBytes() || errorChannel.hadInvalidBytes();
    result.ending = stoppedFor.value_or(Ending::Exited);
    result.leftRunning = options.sandbox && !stoppedFor && LingeringSandboxes::holdsLeftovers(pid);
    return result;
}

namespace {

// Detached children stay unreaped until they are seen to have ended, so that their
// process ids cannot be handed to another process while we may still signal them. The
// exit statuses of the last few are kept for whoever started them and asks.
struct DetachedChildren {
    static constexpr std::size_t kKeptStatuses = 64;

    std::mutex mutex;
    std::set<pid_t> running;
    std::deque<std::pair<pid_t, int>> ended;

    // Forgets the children that have ended, keeping their statuses; the caller holds the
    // mutex.
    void reapEnded()
    {
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            const pid_t reaped = ::waitpid(*it, &status, WNOHANG);
            if (reaped == *it || (reaped < 0 && errno == ECHILD)) {
                if (reaped == *it)
                    remember(*it, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }

    void remember(pid_t pid, int status)
    {
        std::erase_if(ended, [pid](const auto& entry) { return entry.first == pid; });
        ended.emplace_back(pid, status);
        if (ended.size() > kKeptStatuses)
            ended.pop_front();
    }
};

DetachedChildren& detachedChildren()
{
    static DetachedChildren children;
    return children;
}

// The thread that starts the detached children that end with the application. The
// system sends a child its parent-death signal when the thread that started it ends, and
// the work pool retires idle threads: a child started there would be killed some time
// later. This thread lives until the application ends (joined when the program exits).
class LifelongSpawner {
public:
    ~LifelongSpawner()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Runs `spawn` there and waits for its result.
    pid_t run(std::function<pid_t()> spawn)
    {
        std::packaged_task<pid_t()> job(std::move(spawn));
        std::future<pid_t> result = job.get_future();
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return -1;
            if (!m_thread.joinable())
                m_thread = std::thread([this] { serve(); });
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        return result.get();
    }

private:
    void serve()
    {
        while (true) {
            std::packaged_task<pid_t()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<pid_t()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

LifelongSpawner& lifelongSpawner()
{
    static LifelongSpawner spawner;
    return spawner;
}

} // namespace

Detached startDetached(const Options& options)
{
    Detached started;
    if (options.workingDirectory && !options.workingDirectory->isEmpty()
        && !QFileInfo(*options.workingDirectory).isDir()) {
        started.error = QStringLiteral("working folder ") + *options.workingDirectory + QStringLiteral(": ")
            + describeErrno(ENOENT);
        return started;
    }
    FileDescriptor output(options.detachedLog
                              ? ::open(QFile::encodeName(*options.detachedLog).constData(),
                                       O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600)
                              : ::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!output.isOpen()) {
        started.error = (options.detachedLog ? QStringLiteral("could not open the log ") + *options.detachedLog
                                             : QStringLiteral("could not open the null device"))
            + QStringLiteral(": ") + describeErrno(errno);
        return started;
    }
    DetachedChildren& children = detachedChildren();
    const std::lock_guard lock(children.mutex);
    children.reapEnded();
    const int outputFd = output.get();
    const pid_t pid = options.endWithApplication
        ? lifelongSpawner().run([&] { return spawnChild(options, -1, outputFd, outputFd, started.error); })
        : spawnChild(options, -1, outputFd, outputFd, started.error);
    if (pid <= 0) {
        if (started.error.isEmpty())
            started.error = QStringLiteral("the application is ending");
        return started;
    }
    // A process id the system hands out again belongs to the new child only.
    std::erase_if(children.ended, [pid](const auto& entry) { return entry.first == pid; });
    children.running.insert(pid);
    started.pid = pid;
    return started;
}

bool terminateDetached(qint64 pid)
{
    DetachedChildren& children = detachedChildren();
    const std::lock_guard lock(children.mutex);
    children.reapEnded();
    if (!children.running.count(pid_t(pid)))
        return false;
    // The child leads its own group: what it started ends with it.
    return ::kill(-pid_t(pid), SIGTERM) == 0 || ::kill(pid_t(pid), SIGTERM) == 0;
}

bool isDetachedRunning(qint64 pid)
{
    DetachedChildren& children = detachedChildren();
    const std::lock_guard lock(children.mutex);
    children.reapEnded();
    return children.running.count(pid_t(pid)) > 0;
}

std::optional<int> detachedExitStatus(qint64 pid)
{
    DetachedChildren& children = detachedChildren();
    const std::lock_guard lock(children.mutex);
    children.reapEnded();
    for (const auto& [endedPid, status] : children.ended) {
        if (endedPid == pid_t(pid))
            return status;
    }
    return std::nullopt;
}

std::optional<int> waitForDetached(qint64 pid, std::chrono::milliseconds limit)
{
    // Openers hand the target over and exit within moments; polling keeps the one reaper.
    constexpr auto kPoll = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (const std::optional<int> status = detachedExitStatus(pid))
            return status;
        if (!isDetachedRunning(pid) || std::chrono::steady_clock::now() >= deadline)
            return detachedExitStatus(pid);
        std::this_thread::sleep_for(kPoll);
    }
}

} // namespace ProcessRunner
