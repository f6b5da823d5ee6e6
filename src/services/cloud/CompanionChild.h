#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

// One long-running helper of the phone link (the bridge's interpreter, frpc), started by
// ProcessRunner::startDetached(). While it is held it is registered with the
// application's process registry under its label, so that quitting ends it, and watched:
// a child that ends by itself is forgotten and unregistered at once, so that the next
// start is not refused for a process that no longer exists. Main thread.
class CompanionChild : public QObject {
    Q_OBJECT
public:
    // How often a held child is looked at (a non-blocking wait on it).
    static constexpr std::chrono::milliseconds kWatchInterval{1000};

    explicit CompanionChild(QString label, QObject* parent = nullptr);
    ~CompanionChild() override;

    // Holds the child `pid`, registers and watches it. A child already held is ended first.
    void adopt(qint64 pid);
    // Asks the held child (with its process group) to end, without waiting, and forgets it.
    void terminate();
    // Looks at once whether the held child has ended; when it has, forgets it and emits
    // exited(). True while it still runs.
    bool checkRunning();

    qint64 pid() const { return m_pid; }
    bool isHeld() const { return m_pid > 0; }

Q_SIGNALS:
    // The held child ended by itself; `status` is its exit status or 128 + signal, -1
    // when unknown.
    void exited(int status);

private:
    void forget();

    QString m_label;
    qint64 m_pid = 0;
    std::shared_ptr<void> m_watch;
};
