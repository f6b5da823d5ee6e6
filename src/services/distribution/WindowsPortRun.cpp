/*
 * Starts the port's run script on a pool worker and follows it through a shared Run record, which
 * goes from starting to running to ended, or from starting to failedToStart. start() blocks until
 * the worker moves the state on, posts the start entry and sets announced, which finish() awaits
 * before posting the end entry. m_lock guards which run is current and latest, each Run's own lock
 * guards its state, and where both are held m_lock is taken first. stop() only signals the cancel
 * token; the worker does the clean-up.
 */
#include "services/distribution/WindowsPortRun.h"

#include "platform/CancelToken.h"
#include "platform/ChildProcessRegistry.h"
#include "platform/ProcessRunner.h"
#include "platform/ServiceRegistry.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/distribution/DistributionLiveFeed.h"
#include "services/distribution/WindowsPortContext.h"
#include "services/distribution/WindowsPortScriptTemplates.h"
#include "services/tools/LoginShell.h"
#include "services/tools/ShellRunner.h"

#include <condition_variable>

namespace {

const QString kTitle = QStringLiteral("Windows Run");
const QString kRegistryLabel = QStringLiteral("windows run");
constexpr qsizetype kEndTail = 1400;

} // namespace

// How a run ended, as its worker saw it.
struct WindowsPortRun::RunEnd {
    // A sandbox refusal or the process runner's error; finish() uses it only for a run that is
    // still starting.
    QString startError;
    // True only for exit code 0 without a crash, so a crash that reports 0 still counts as a
    // failure.
    bool exitedCleanly = false;
    int status = 0;
    QString output;
};

// Held through shared_ptr by start(), the worker and the owner, so it outlives whichever lets go
// first. All but the cancel token is used under lock, and every change of state or announced needs
// a notify_all, because the waits depend on both.
struct WindowsPortRun::Run {
    enum class State { starting, running, ended, failedToStart };

    CancelToken stop;
    std::mutex lock;
    std::condition_variable changed;
    State state = State::starting;
    qint64 pid = 0;
    QString startError;
    // Set once "▶ Run started" is posted, so that the end entry always comes after it.
    bool announced = false;

    // A run that is still starting counts as alive, so a second start is refused before the first
    // one has a process.
    bool alive()
    {
        const std::lock_guard guard(lock);
        return state == State::starting || state == State::running;
    }
};

WindowsPortRun& WindowsPortRun::shared()
{
    // Lives for the whole process: the shutdown stops its run before the pool is joined,
    // and nothing waits for a worker while statics are torn down.
    static WindowsPortRun* const run = new WindowsPortRun;
    return *run;
}

WindowsPortRun::WindowsPortRun() = default;

WindowsPortRun::~WindowsPortRun()
{
    std::shared_ptr<Run> last;
    {
        const std::lock_guard guard(m_lock);
        // Read from m_last, because stop() and finish() clear m_current while the worker may still
        // need this object.
        last = m_last;
    }
    if (!last)
        return;
    last->stop.cancel();
    std::unique_lock wait(last->lock);
    // Lets finish() past its wait even when start() has not announced the run.
    last->announced = true;
    last->changed.notify_all();
    // Waiting for the state is enough: finish() uses m_lock and m_current before it sets an end
    // state, and no member of this object afterwards.
    last->changed.wait(wait, [&] { return last->state == Run::State::ended || last->state == Run::State::failedToStart; });
}

bool WindowsPortRun::isActive() const
{
    const std::lock_guard guard(m_lock);
    return m_current && m_current->alive();
}

ToolResult WindowsPortRun::start(const QString& projectPath, const CancelToken* cancel)
{
    const WindowsPortContext::Lookup port = WindowsPortContext::lookupOrGenerate(projectPath, kTitle, cancel);
    if (!port.context)
        return ToolResult::failure(port.failure);
    const QString windowsRoot = port.context->windowsRoot;

    // The command prints yes or no and succeeds either way, so the answer is read from the text.
    const QString dotnet = ToolExecutor::runTerminal(QStringLiteral("command -v dotnet >/dev/null && echo yes || echo no"),
                                                     std::nullopt, cancel);
    if (!dotnet.contains(QLatin1String("yes"))) {
        const QString missing = QStringLiteral("❌ dotnet SDK missing. Install from ")
            + QLatin1String(WindowsPortScriptTemplates::kDotnetDownloadPage);
        DistributionLiveFeed::post(kTitle, QStringLiteral("❌ dotnet not found"), missing, DistributionLiveFeed::Outcome::failed);
        return ToolResult::failure(missing);
    }

    auto run = std::make_shared<Run>();
    {
        // The check and the claim share one lock, so two callers cannot both start a run. Claiming
        // before the worker is queued lets stop() cancel a run that has no process yet.
        const std::lock_guard guard(m_lock);
        if (m_current && m_current->alive())
            return ToolResult::failure(QStringLiteral("⚠️ Windows run is already active. Press Stop first."));
        m_current = run;
        m_last = run;
    }

    ProcessRunner::Options options;
    options.executable = ToolExecutor::loginShell();
    // The relative script path depends on workingDirectory, set below to the port folder.
    options.arguments = ToolExecutor::loginShellArguments(QStringLiteral("bash ./run_windows.sh 2>&1"));
    options.environment = ToolExecutor::loginShellEnvironment();
    options.workingDirectory = windowsRoot;
    options.mergeErrors = true;
    // Tracks the child before the state turns to running, so start() does not return success ahead
    // of the registration.
    options.onStarted = [run](qint64 pid) {
        if (const std::shared_ptr<ChildProcessRegistry> registry = ServiceRegistry::get<ChildProcessRegistry>())
            registry->track(pid, kRegistryLabel, true);
        const std::lock_guard guard(run->lock);
        run->pid = pid;
        run->state = Run::State::running;
        run->changed.notify_all();
    };
    (void)WorkPool::run([this, run, options = std::move(options)]() mutable {
        // Points into the Run, which the lambda's own shared_ptr keeps alive while the process
        // runs.
        options.cancel = &run->stop;
        // The script is the project's, which the agent writes: it runs in the sandbox.
        QString refused;
        // Held until the lambda returns, so it outlasts the process.
        const std::shared_ptr<void> sandbox = ToolExecutor::confine(options, refused);
        RunEnd end;
        // A refusal also goes through finish(), which frees m_current and wakes the waiting
        // start() with the reason.
        if (!refused.isEmpty()) {
            end.startError = refused;
            finish(run, std::move(end));
            return;
        }
        const ProcessRunner::Result result = ProcessRunner::run(options);
        end.startError = result.error;
        end.exitedCleanly = result.exitCode == 0 && !result.crashed;
        end.status = result.exitCode;
        end.output = result.output;
        finish(run, std::move(end));
    });

    {
        std::unique_lock wait(run->lock);
        // Tests for "no longer starting" rather than "running": a script that exits at once may
        // already be ended when this thread wakes, and that still counts as started.
        run->changed.wait(wait, [&] { return run->state != Run::State::starting; });
        if (run->state == Run::State::failedToStart) {
            const QString failure = QStringLiteral("❌ Failed to start run: ") + run->startError;
            wait.unlock();
            DistributionLiveFeed::post(kTitle, QStringLiteral("❌ Failed to start"), failure, DistributionLiveFeed::Outcome::failed);
            return ToolResult::failure(failure);
        }
    }
    DistributionLiveFeed::post(kTitle, QStringLiteral("▶ Run started"), QStringLiteral("Use Stop to terminate.\n") + windowsRoot,
                               DistributionLiveFeed::Outcome::status);
    {
        const std::lock_guard guard(run->lock);
        run->announced = true;
        run->changed.notify_all();
    }
    return ToolResult::success(QStringLiteral("▶ Windows run started. Live logs are in Duzive activity feed."));
}

void WindowsPortRun::finish(const std::shared_ptr<Run>& run, RunEnd end)
{
    {
        const std::lock_guard guard(m_lock);
        // Cleared only if it is still this run; after a stop() a newer run may have taken the
        // place.
        if (m_current == run)
            m_current.reset();
    }
    std::unique_lock wait(run->lock);
    // Still starting means that no child was reported, so there is no pid to untrack. start()
    // posts this failure, and no end entry follows.
    if (run->state == Run::State::starting) {
        run->state = Run::State::failedToStart;
        run->startError = end.startError.isEmpty() ? QStringLiteral("stopped before it started") : end.startError;
        run->changed.notify_all();
        return;
    }
    run->state = Run::State::ended;
    run->changed.notify_all();
    // Reaped now: its process id may soon be another program's, which the quit must not
    // signal.
    if (const std::shared_ptr<ChildProcessRegistry> registry = ServiceRegistry::get<ChildProcessRegistry>())
        registry->untrack(run->pid);
    run->changed.wait(wait, [&] { return run->announced; });
    wait.unlock();

    const QString detail = end.exitedCleanly ? QStringLiteral("✅ Run finished")
                                             : QStringLiteral("❌ Run exited with ") + QString::number(end.status);
    const QString body = end.output.isEmpty() ? QStringLiteral("No output captured.") : Text::suffix(end.output, kEndTail);
    DistributionLiveFeed::post(kTitle, detail, body,
                               end.exitedCleanly ? DistributionLiveFeed::Outcome::succeeded : DistributionLiveFeed::Outcome::failed);
}

// Returns at once. A stopped run that had started still gets its end entry from finish() later, so
// the feed shows both.
QString WindowsPortRun::stop()
{
    {
        const std::lock_guard guard(m_lock);
        if (!m_current || !m_current->alive())
            return QStringLiteral("ℹ️ No active Windows run process.");
        m_current->stop.cancel();
        // Frees the place straight away, so a new run may start while this one is still winding
        // down.
        m_current.reset();
    }
    DistributionLiveFeed::post(kTitle, QStringLiteral("⏹️ Run stopped"), QStringLiteral("Process terminated from Duzive."),
                               DistributionLiveFeed::Outcome::status);
    return QStringLiteral("⏹️ Windows run stopped.");
}
