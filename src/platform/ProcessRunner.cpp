#include "platform/ProcessRunner.h"

#include "platform/ChildReaper.h"
#include "platform/ChildSpawn.h"
#include "platform/ErrnoText.h"
#include "platform/FileDescriptor.h"
#include "platform/GroupStopper.h"
#include "platform/InputFeed.h"
#include "platform/LingeringSandboxes.h"
#include "platform/OutputChannel.h"
#include "platform/RunLimits.h"

#include <array>
#include <cerrno>
#include <optional>

#include <poll.h>

// One run of a child: its parts set up in order, then watched until the run is over.
namespace ProcessRunner {

namespace {

using Clock = std::chrono::steady_clock;

// Where the child's output and input go, for the watch.
struct ChildStreams {
    OutputChannel& output;
    OutputChannel& errors;
    InputFeed& input;
    InputChannelFeed& channelInput;
};

// Watches a started child until its run is over: reads its output, feeds its input,
// reaps it, and stops its group at a cancel, the shutdown or the time limit.
class ChildWatch {
public:
    ChildWatch(const Options& options, pid_t pid, RunLimits& limits, ChildStreams streams)
        : reaper(pid), stopper(pid, options.killGrace), m_options(options), m_limits(limits), m_streams(streams)
    {
    }

    // Until the leader ended (or, for a long-lived child, until the stop) and was reaped.
    void watch()
    {
        for (;;) {
            if (leaderDone())
                return;
            const auto now = Clock::now();
            applyLimits(now);
            if (!pollOnce(now))
                return;
        }
    }

    ChildReaper reaper;
    GroupStopper stopper;
    // Why the run stopped the child, if it did.
    std::optional<Ending> stoppedFor;

private:
    // Whether the run is over because the leader ended, or because a long-lived child whose
    // leader ended was asked to stop.
    bool leaderDone()
    {
        if (!m_leaderEnded && reaper.reapIfEnded()) {
            if (!m_options.untilCancelled || stopper.started())
                return true;
            // A long-lived child that ended by itself: its group is still read, and
            // ended, at the cancel. The exited process is not polled any more.
            m_leaderEnded = true;
            reaper.stopWatching();
        }
        if (m_leaderEnded && m_limits.stopRequested()) {
            stoppedFor = Ending::Cancelled;
            stopper.start();
            return true;
        }
        return false;
    }

    // A cancel, the shutdown or the time limit starts the stop; the grace's end kills.
    void applyLimits(Clock::time_point now)
    {
        if (!stopper.started()) {
            if (m_limits.stopRequested())
                stoppedFor = Ending::Cancelled;
            else if (m_limits.timedOut(now))
                stoppedFor = Ending::TimedOut;
            if (stoppedFor)
                stopper.start();
        } else if (stopper.killDue(now)) {
            stopper.kill();
        }
    }

    // The next moment a limit falls due.
    std::optional<Clock::time_point> wakeAt() const
    {
        if (!stopper.started())
            return m_limits.deadline();
        if (!stopper.killed())
            return stopper.killAt();
        return std::nullopt;
    }

    // One poll of the output, the input, the wake-ups and the leader's end, and what it
    // saw handled; false when there was nothing left to poll with and the child was ended.
    bool pollOnce(Clock::time_point now)
    {
        std::array<pollfd, 6> fds{};
        nfds_t count = 0;
        OutputChannel* channels[6] = {};
        for (OutputChannel* channel : {&m_streams.output, &m_streams.errors}) {
            if (channel->fd.isOpen()) {
                channels[count] = channel;
                fds[count++] = {channel->fd.get(), POLLIN, 0};
            }
        }
        fds[count++] = {m_limits.wakeFd(), POLLIN, 0};
        InputFeed& input = m_streams.input;
        InputChannelFeed& channelInput = m_streams.channelInput;
        if (input.fd.isOpen() && !stopper.started())
            fds[count++] = {input.fd.get(), POLLOUT, 0};
        else
            input.fd.reset();
        if (channelInput.hasPending() && !stopper.started())
            fds[count++] = {channelInput.fd.get(), POLLOUT, 0};
        if (reaper.processFd().isOpen())
            fds[count++] = {reaper.processFd().get(), POLLIN, 0};

        const bool seesEnd = reaper.processFd().isOpen() || m_leaderEnded;
        if (::poll(fds.data(), count, RunLimits::pollTimeout(now, wakeAt(), seesEnd)) < 0 && errno != EINTR) {
            // Nothing left to wait with: end the child rather than leave it unreaped.
            stoppedFor = stoppedFor.value_or(Ending::Cancelled);
            stopper.start();
            stopper.kill();
            reaper.reapWaiting();
            return false;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (channels[i] && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && !channels[i]->readAvailable()) {
                channels[i]->drainPending();
            }
            if (input.fd.isOpen() && fds[i].fd == input.fd.get() && fds[i].revents != 0)
                input.writeAvailable();
            if (channelInput.fd.isOpen() && fds[i].fd == channelInput.fd.get() && fds[i].revents != 0)
                channelInput.writeAvailable();
            if (fds[i].fd == m_limits.wakeFd() && (fds[i].revents & POLLIN))
                m_limits.clearWake();
        }
        return true;
    }

    const Options& m_options;
    RunLimits& m_limits;
    ChildStreams m_streams;
    bool m_leaderEnded = false;
};

} // namespace

Result run(const Options& options)
{
    Result result;
    if (!ChildSpawn::workingFolderExists(options, result.error))
        return result;
    if (RunLimits::stopRequested(options.cancel)) {
        result.ending = Ending::Cancelled;
        return result;
    }

    Pipe output;
    Pipe errors;
    if (!output.open() || (!options.mergeErrors && !errors.open())) {
        result.error = QStringLiteral("could not create a pipe: ") + errnoText(errno);
        return result;
    }
    RunLimits limits(options.cancel, options.timeLimit);

    InputFeed input;
    if (options.standardInput && !input.open(*options.standardInput)) {
        result.error = QStringLiteral("could not create the input channel: ") + errnoText(errno);
        return result;
    }
    InputChannelFeed channelInput;
    if (!options.standardInput && options.input && !channelInput.open(options.input, limits.waker())) {
        result.error = QStringLiteral("could not create the input channel: ") + errnoText(errno);
        return result;
    }
    int childInput = -1;
    if (options.standardInput)
        childInput = input.childEnd.get();
    else if (options.input)
        childInput = channelInput.childEnd.get();
    const pid_t pid = ChildSpawn::spawn(options, childInput, output.write.get(),
                                        options.mergeErrors ? output.write.get() : errors.write.get(), result.error);
    output.write.reset();
    errors.write.reset();
    input.childEnd.reset();
    channelInput.childEnd.reset();
    if (pid <= 0)
        return result;
    if (options.onStarted)
        options.onStarted(pid);

    OutputChannel outputChannel(Stream::Output, result.output, options.onOutput);
    outputChannel.fd.reset(output.read.release());
    OutputChannel errorChannel(Stream::Error, result.errorOutput, options.onOutput);
    if (!options.mergeErrors)
        errorChannel.fd.reset(errors.read.release());

    ChildWatch watch(options, pid, limits, {outputChannel, errorChannel, input, channelInput});
    limits.startClock();
    watch.watch();

    channelInput.close();
    // A stopped sandbox ends whole: its keeper is not in the child's group, and the leader
    // that passes the stop on may have ended already (a long-lived child).
    if (options.sandbox && watch.stoppedFor)
        LingeringSandboxes::endLedBy(pid);
    watch.stopper.finishGroup();
    outputChannel.drainPending();
    errorChannel.drainPending();

    result.crashed = watch.reaper.crashed();
    result.exitCode = watch.reaper.exitCode();
    result.invalidUtf8 = outputChannel.hadInvalidBytes() || errorChannel.hadInvalidBytes();
    result.ending = watch.stoppedFor.value_or(Ending::Exited);
    result.leftRunning = options.sandbox && !watch.stoppedFor && LingeringSandboxes::holdsLeftovers(pid);
    return result;
}

} // namespace ProcessRunner
