#pragma once

#include "platform/CancelToken.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace ProcessRunner {
class InputChannel;
}

// One long-lived login shell for the terminal panel's interactive pane: the command
// lines the user types go to its standard input, and everything it prints (standard
// output and error merged) is collected into `output`, with the echo of each command. It
// is a line-oriented pipe to a shell, not a terminal: no prompt, no line editing.
//
// The shell runs through the process runner on the work pool, in a process group of its
// own, with no time limit; its output is decoded as UTF-8 as it streams, so a character
// split between two reads arrives whole. While a shell is held it is registered with the
// application's child registry as "interactive shell", also after it exited by itself;
// only stop() unregisters it and ends its whole group. The orderly shutdown's
// "duzive.shellSession.stop" stops it too.
//
// `output` is bounded like the agent's terminal log: once it passes 250,000 characters
// only its last 120,000 are kept. Output arriving faster than the main thread takes it is
// gathered and handed over in one piece per turn of the event loop, and observers get
// only the new tail (or a reset when the text was cut).
//
// Main thread only.
class ShellSession : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kOutputCap = 250'000;
    static constexpr qint64 kOutputKeep = 120'000;

    // The login shell the shell runner uses (zsh, else bash).
    explicit ShellSession(QObject* parent = nullptr);
    // Another shell executable (tests).
    explicit ShellSession(const QString& shellExecutable, QObject* parent = nullptr);
    // A session that goes away stops its shell: nothing could reach it any more.
    ~ShellSession() override;

    // "DUZIVE terminal — <shell name>" and two line feeds.
    static QString banner(const QString& shellExecutable);
    // The shell's name as the banner and the pane show it ("zsh").
    QString shellName() const;

    const QString& output() const { return m_output; }
    // A shell is held: started (or starting) and not stopped since, running or not.
    bool isHeld() const { return m_state != State::idle; }
    // The held shell's process id once it started; 0 otherwise.
    qint64 pid() const { return m_pid; }

    // The folder the next start runs the shell in (the open project's); empty, or a
    // folder that is gone: the program's own working folder.
    void setWorkingDirectory(const QString& folder) { m_workingDirectory = folder; }
    const QString& workingDirectory() const { return m_workingDirectory; }

    // Launches the shell unless one is held. A launch failure appends
    // "Failed to start shell: <why>" and leaves the session idle.
    void start();
    // Starts the shell if needed, then echoes "$ <line>" and writes the line with a line
    // feed to the shell. Nothing is echoed or written when the shell cannot start. A
    // write to a shell that has gone is dropped.
    void send(const QString& line);
    // Unregisters the held shell and ends its process group (SIGTERM, SIGKILL after a
    // grace); the output stays.
    void stop();
    // Stops the held shell and starts another in `folder`, its banner after the output
    // so far.
    void restart(const QString& folder);

Q_SIGNALS:
    // A line was written to the shell: what it runs may change the folder it runs in.
    void lineSent();
    // `tail` was appended to `output`.
    void outputAppended(const QString& tail);
    // `output` was cut to its last characters; read it whole.
    void outputReset();

private:
    enum class State { idle, starting, running };
    struct Inbox;

    void launched(quint64 generation, qint64 pid);
    void ended(quint64 generation, const QString& startFailure);
    void takeInbox();
    void append(const QString& text);
    void echoAndWrite(const QString& line);

    QString m_shell;
    QString m_workingDirectory;
    QString m_output;
    qint64 m_outputLength = 0;
    State m_state = State::idle;
    qint64 m_pid = 0;
    quint64 m_generation = 0;
    CancelToken m_stop;
    std::shared_ptr<ProcessRunner::InputChannel> m_input;
    // Lines sent while the shell was still starting; echoed and written once it runs.
    QStringList m_waiting;
    std::shared_ptr<Inbox> m_inbox;
};
