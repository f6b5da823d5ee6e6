#include "services/tools/ToolExecutor.h"

#include "platform/CancelToken.h"
#include "platform/PlatformPaths.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/LoginShell.h"
#include "services/tools/XcodeCommandRepair.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace ToolExecutor {

namespace {

// The login profile of the user may reset PATH (Debian's /etc/profile does). The
// application's own search path is handed over in this variable and put in front of
// whatever the profile built, so a tool the application finds is found by its commands.
constexpr auto kInheritedPathVariable = "DUZIVE_APP_PATH";

QString timeLimitText(std::chrono::milliseconds limit)
{
    return QString::number(double(limit.count()) / 1000.0, 'g', 12);
}

// Kills the child's whole process group on cancel. Shared with the cancel callback so
// that a cancel racing the end of the run never signals a reused process id.
struct GroupKiller {
    std::mutex mutex;
    pid_t pid = 0;
    bool cancelled = false;

    void kill()
    {
        std::lock_guard lock(mutex);
        cancelled = true;
        if (pid > 0)
            ::kill(-pid, SIGKILL);
    }
    void setPid(pid_t value)
    {
        std::lock_guard lock(mutex);
        pid = value;
        if (cancelled && pid > 0)
            ::kill(-pid, SIGKILL);
    }
    bool wasCancelled()
    {
        std::lock_guard lock(mutex);
        return cancelled;
    }
};

// Length of `bytes` without a multi-byte sequence that is still cut off at its end.
qsizetype completeLength(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype i = size - 1; i >= 0 && i >= size - 4; --i) {
        const auto byte = uchar(bytes.at(i));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead byte
        if (byte < 0xC0)
            return size;
        const qsizetype expected = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return size - i < expected ? i : size;
    }
    return size;
}

// The output of one run: decoded by one stateful decoder, so a character split between
// two reads survives, and invalid bytes become U+FFFD.
class RunOutput {
public:
    explicit RunOutput(bool streaming) : m_streaming(streaming) {}

    void append(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        m_tail = (m_tail + bytes).right(4);
        add(m_decoder.decode(bytes));
    }

    // A sequence cut off at the very end becomes one replacement character.
    void finish()
    {
        if (completeLength(m_tail) < m_tail.size())
            add(QString(QChar::ReplacementCharacter));
    }

    QString& text() { return m_text; }

private:
    void add(const QString& piece)
    {
        m_text += piece;
        if (m_streaming && !piece.isEmpty())
            emitTerminalEvent(TerminalStreamEvent::output(piece));
    }

    bool m_streaming;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QByteArray m_tail; // the last bytes read, to tell a cut-off sequence at the end
    QString m_text;
};

// The exit status as the shell reports it; a child ended by a signal reports the signal.
int exitStatus(const QProcess& process)
{
    if (process.exitStatus() == QProcess::NormalExit)
        return process.exitCode();
    return process.exitCode() != 0 ? process.exitCode() : SIGKILL;
}

} // namespace

QStringList loginShellArguments(const QString& command)
{
    const QString handOver = QStringLiteral("export PATH=\"$%1${PATH:+:$PATH}\"; unset %1\n")
                                 .arg(QLatin1String(kInheritedPathVariable));
    return {QStringLiteral("-lc"), handOver + command};
}

QProcessEnvironment loginShellEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kInheritedPathVariable), environment.value(QStringLiteral("PATH")));
    return environment;
}

QString loginShell()
{
    if (QFileInfo(QStringLiteral("/bin/zsh")).isExecutable())
        return QStringLiteral("/bin/zsh");
    const QString zsh = Executables::find(QStringLiteral("zsh"));
    if (!zsh.isEmpty())
        return zsh;
    return QStringLiteral("/bin/bash");
}

QString capOutput(const QString& text)
{
    constexpr qsizetype kCap = 150'000;
    constexpr qsizetype kKeep = 75'000;
    // No text of at most kCap UTF-16 units has more than kCap characters.
    if (text.size() <= kCap || Text::length(text) <= kCap)
        return text;
    return Text::prefix(text, kKeep) + QStringLiteral("\n…[truncated]…\n") + Text::suffix(text, kKeep);
}

QString shell(const QString& executable, const QStringList& args, const std::optional<QString>& cwd,
              const CancelToken* cancel, const QProcessEnvironment* environment)
{
    // Whether this run streams is decided once; each event is delivered to whatever
    // handler is installed at its moment.
    const bool streaming = bool(terminalStreamHandler());

    QProcess process;
    process.setProgram(executable);
    process.setArguments(args);
    if (cwd) {
        const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(*cwd);
        if (!folder.isEmpty())
            process.setWorkingDirectory(folder);
    }
    if (environment)
        process.setProcessEnvironment(*environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // Its own session and process group: a cancel can end the command and everything it
    // started, and nothing can prompt on the application's terminal.
    process.setChildProcessModifier([] { ::setsid(); });

    auto killer = std::make_shared<GroupKiller>();
    CancelCallbackScope cancelScope(cancel, [killer] { killer->kill(); });

    process.start();
    if (!process.waitForStarted(-1)) {
        if (streaming)
            emitTerminalEvent(TerminalStreamEvent::end(std::nullopt));
        return QStringLiteral("Error: ") + process.errorString();
    }
    killer->setPid(pid_t(process.processId()));

    // Drained while the child runs, so a child writing more than a pipe holds never stalls.
    RunOutput output(streaming);
    while (process.state() != QProcess::NotRunning && process.waitForReadyRead(-1))
        output.append(process.readAll());
    process.waitForFinished(-1);
    killer->setPid(0);
    output.append(process.readAll());
    output.finish();

    const int status = exitStatus(process);
    QString& text = output.text();
    if (status != 0)
        text += QStringLiteral("\n[exit %1]").arg(status);
    if (streaming)
        emitTerminalEvent(TerminalStreamEvent::end(status));
    if (killer->wasCancelled())
        return QStringLiteral("Error: command cancelled");
    if (text.isEmpty())
        return QStringLiteral("(no output)");
    return capOutput(text);
}

QString shellDetached(const QString& executable, const QStringList& args,
                      const std::optional<QString>& cwd, const CancelToken* cancel,
                      std::chrono::milliseconds timeLimit, const QProcessEnvironment* environment)
{
    struct Slot {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<QString> result;
        bool cancelled = false;
    };
    auto slot = std::make_shared<Slot>();
    // The worker owns copies of everything: after a time-out it outlives this call.
    std::optional<CancelToken> token;
    if (cancel)
        token = *cancel;
    std::optional<QProcessEnvironment> env;
    if (environment)
        env = *environment;

    std::thread([slot, executable, args, cwd, token, env] {
        QString text = shell(executable, args, cwd, token ? &*token : nullptr, env ? &*env : nullptr);
        std::lock_guard lock(slot->mutex);
        slot->result = std::move(text);
        slot->ready.notify_all();
    }).detach();

    CancelCallbackScope cancelScope(cancel, [slot] {
        std::lock_guard lock(slot->mutex);
        slot->cancelled = true;
        slot->ready.notify_all();
    });

    std::unique_lock lock(slot->mutex);
    slot->ready.wait_for(lock, timeLimit, [&] { return slot->result || slot->cancelled; });
    if (!slot->result && slot->cancelled) {
        // The worker has killed the child's group; its answer follows at once.
        slot->ready.wait(lock, [&] { return bool(slot->result); });
    }
    if (slot->result)
        return *slot->result;
    return QStringLiteral("Error: command timed out after %1s").arg(timeLimitText(timeLimit));
}

QString runTerminal(const QString& command, const std::optional<QString>& cwd,
                    const CancelToken* cancel, std::chrono::milliseconds timeLimit)
{
    std::optional<QString> folder;
    if (cwd)
        folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(*cwd);

    QString line = command;
    QString note;
    const bool xcode = command.contains(QLatin1String("xcodebuild"));
    if (xcode) {
        XcodePreRun repair = xcodePreRunRepair(line, folder, cancel);
        if (repair.finalResult)
            return *repair.finalResult;
        line = repair.command;
        folder = repair.cwd;
        note = repair.note;
    }

    emitTerminalEvent(TerminalStreamEvent::beginCommand(line, folder));

    const QProcessEnvironment environment = loginShellEnvironment();
    QString result = shellDetached(loginShell(), loginShellArguments(line), folder, cancel, timeLimit, &environment);

    if (xcode)
        result = xcodePostRunRetry(result, folder, cancel);
    return result + note;
}

} // namespace ToolExecutor
