#include "services/terminal/ShellSession.h"

#include "platform/ChildProcessRegistry.h"
#include "platform/NotificationHub.h"
#include "platform/ProcessRunner.h"
#include "platform/ServiceRegistry.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/engine/live/TextTail.h"
#include "services/tools/LoginShell.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <mutex>

namespace {

// What the reader gathers before the main thread takes it, in UTF-16 units: far more
// than the kept characters can span, so only text that the bound cuts anyway is dropped
// when the main thread falls behind a flood.
constexpr qsizetype kShellInboxUnits = 8'000'000;
constexpr qsizetype kShellInboxKeepUnits = ShellSession::kOutputKeep * 32;

const QString kShellRegistryLabel = QStringLiteral("interactive shell");

} // namespace

// The hand-over from the reader on the pool to the session on the main thread. Output
// pieces gather here; one hand-over at a time is queued to the main thread, so a flood
// of output never piles up calls in the main thread's queue. `owner` is set and cleared
// on the main thread only, and read there only.
struct ShellSession::Inbox {
    std::mutex lock;
    QString text;
    bool handOverQueued = false;
    ShellSession* owner = nullptr;

    // Runs `fn` on the main thread with the session, unless it stopped this shell or went.
    template <typename Fn>
    static void toOwner(const std::weak_ptr<Inbox>& inbox, Fn fn)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [inbox, fn = std::move(fn)] {
                if (const std::shared_ptr<Inbox> box = inbox.lock(); box && box->owner)
                    fn(*box->owner);
            },
            Qt::QueuedConnection);
    }

    static void deposit(const std::weak_ptr<Inbox>& inbox, const QString& piece)
    {
        const std::shared_ptr<Inbox> box = inbox.lock();
        if (!box)
            return;
        bool queue = false;
        {
            const std::lock_guard guard(box->lock);
            box->text += piece;
            if (box->text.size() > kShellInboxUnits)
                box->text.remove(0, box->text.size() - kShellInboxKeepUnits);
            queue = !std::exchange(box->handOverQueued, true);
        }
        if (queue)
            toOwner(inbox, [](ShellSession& session) { session.takeInbox(); });
    }
};

ShellSession::ShellSession(QObject* parent) : ShellSession(ToolExecutor::loginShell(), parent) {}

ShellSession::ShellSession(const QString& shellExecutable, QObject* parent)
    : QObject(parent), m_shell(shellExecutable), m_output(banner(shellExecutable))
{
    m_outputLength = Text::length(m_output);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString& name) {
        if (name == QLatin1String(duziveShellSessionStop))
            stop();
    });
}

ShellSession::~ShellSession()
{
    stop();
}

QString ShellSession::banner(const QString& shellExecutable)
{
    return QStringLiteral("DUZIVE terminal — ") + QFileInfo(shellExecutable).fileName() + QStringLiteral("\n\n");
}

QString ShellSession::shellName() const
{
    return QFileInfo(m_shell).fileName();
}

void ShellSession::start()
{
    if (m_state != State::idle)
        return;
    m_state = State::starting;
    const quint64 generation = ++m_generation;
    m_stop = CancelToken();
    m_input = std::make_shared<ProcessRunner::InputChannel>();
    m_inbox = std::make_shared<Inbox>();
    m_inbox->owner = this;

    ProcessRunner::Options options;
    options.executable = m_shell;
    options.arguments = {QStringLiteral("-l")};
    options.input = m_input;
    options.mergeErrors = true;
    options.untilCancelled = true;
    // The shell never outlives the application, however it ends.
    options.endWithApplication = true;
    const std::weak_ptr<Inbox> inbox = m_inbox;
    options.onStarted = [inbox, generation](qint64 pid) {
        Inbox::toOwner(inbox, [generation, pid](ShellSession& session) { session.launched(generation, pid); });
    };
    options.onOutput = [inbox](ProcessRunner::Stream, const QString& piece) { Inbox::deposit(inbox, piece); };
    // The run lasts as long as the shell is held; stop() or the shutdown ends it.
    (void)WorkPool::run([options = std::move(options), folder = m_workingDirectory, stop = m_stop, inbox,
                         generation]() mutable {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            options.workingDirectory = folder;
        options.cancel = &stop;
        const ProcessRunner::Result result = ProcessRunner::run(options);
        const QString failure = result.ending == ProcessRunner::Ending::FailedToStart ? result.error : QString();
        Inbox::toOwner(inbox, [generation, failure](ShellSession& session) { session.ended(generation, failure); });
    });
}

void ShellSession::launched(quint64 generation, qint64 pid)
{
    if (generation != m_generation || m_state != State::starting)
        return;
    m_state = State::running;
    m_pid = pid;
    if (const std::shared_ptr<ChildProcessRegistry> registry = ServiceRegistry::get<ChildProcessRegistry>())
        registry->track(pid, kShellRegistryLabel, true);
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString& line : waiting)
        echoAndWrite(line);
}

void ShellSession::ended(quint64 generation, const QString& startFailure)
{
    if (generation != m_generation)
        return;
    // A shell that ran and ended stays held until stop(); only a failed start lets go.
    if (m_state != State::starting)
        return;
    m_state = State::idle;
    m_waiting.clear();
    m_input.reset();
    m_inbox.reset();
    append(QStringLiteral("Failed to start shell: ") + (startFailure.isEmpty() ? QStringLiteral("stopped before it started") : startFailure)
           + QLatin1Char('\n'));
}

void ShellSession::send(const QString& line)
{
    start();
    if (m_state == State::starting)
        m_waiting.append(line);
    else if (m_state == State::running)
        echoAndWrite(line);
}

void ShellSession::echoAndWrite(const QString& line)
{
    // What the shell printed before comes first, so the echo stands above the answer.
    takeInbox();
    append(QStringLiteral("$ ") + line + QLatin1Char('\n'));
    if (m_input)
        (void)m_input->write((line + QLatin1Char('\n')).toUtf8());
    Q_EMIT lineSent();
}

void ShellSession::restart(const QString& folder)
{
    stop();
    if (!m_output.isEmpty() && !m_output.endsWith(QLatin1Char('\n')))
        append(QStringLiteral("\n"));
    append(QStringLiteral("\n") + banner(m_shell));
    m_workingDirectory = folder;
    start();
}

void ShellSession::stop()
{
    if (m_state == State::idle)
        return;
    if (m_pid > 0) {
        if (const std::shared_ptr<ChildProcessRegistry> registry = ServiceRegistry::get<ChildProcessRegistry>())
            registry->untrack(m_pid);
    }
    m_stop.cancel();
    if (m_inbox)
        m_inbox->owner = nullptr;
    m_inbox.reset();
    m_input.reset();
    m_waiting.clear();
    m_state = State::idle;
    m_pid = 0;
    ++m_generation;
}

void ShellSession::takeInbox()
{
    if (!m_inbox)
        return;
    QString text;
    {
        const std::lock_guard guard(m_inbox->lock);
        text = std::exchange(m_inbox->text, QString());
        m_inbox->handOverQueued = false;
    }
    append(text);
}

void ShellSession::append(const QString& text)
{
    if (text.isEmpty())
        return;
    m_outputLength += TextTail::addedCharacters(m_output, text);
    m_output += text;
    if (m_outputLength > kOutputCap) {
        m_output = TextTail::lastCharacters(m_output, kOutputKeep);
        m_outputLength = kOutputKeep;
        Q_EMIT outputReset();
        return;
    }
    Q_EMIT outputAppended(text);
}
