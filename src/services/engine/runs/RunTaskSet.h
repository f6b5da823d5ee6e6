#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QUuid>
#include <memory>
#include <optional>

class CancelToken;

// What a tracked coroutine carries out, for Stop and for the lists that show the work.
enum class RunTaskKind { foreground, concurrent, background, followUp };

// One coroutine that is still running, as the set lists it.
struct RunTaskEntry {
    quint64 id = 0;
    RunTaskKind kind = RunTaskKind::followUp;
    // The task row or job the coroutine works for, when it has one.
    std::optional<QUuid> rowID;
    std::shared_ptr<CancelToken> token;
};

// Keeps every coroutine a run starts until it has ended, so that none runs on unseen:
// Stop cancels what the set lists, and the lists can tell what still runs. A task that
// ends (answered, failed or cancelled) leaves the set by itself. Main thread only.
//
// Dropping the set cancels every token it holds. A coroutine is never destroyed while
// suspended (whatever it awaits would later resume a freed frame): it is cancelled and
// left to unwind, and its own guards keep it from touching the owner once it is gone.
class RunTaskSet {
public:
    RunTaskSet();
    ~RunTaskSet();
    RunTaskSet(const RunTaskSet&) = delete;
    RunTaskSet& operator=(const RunTaskSet&) = delete;

    // Tracks `task` until it ends; `token` is what Stop cancels (may be null for a task
    // that ends by itself). A task that already ended is not kept. Returns its id.
    quint64 start(RunTaskKind kind, std::optional<QUuid> rowID, std::shared_ptr<CancelToken> token,
                  QCoro::Task<void> task);

    // The coroutines still running, oldest first.
    QList<RunTaskEntry> running() const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype count(RunTaskKind kind) const;

    // Cancels the token of every listed task (Stop): each ends at its next check and then
    // leaves the set.
    void cancelAll() const;
    // Cancels the tasks that work for `rowID`; true when there was one.
    bool cancelRow(const QUuid& rowID) const;

private:
    struct Tracked {
        RunTaskEntry entry;
        QCoro::Task<void> watcher;
    };
    QCoro::Task<void> watch(quint64 id, QCoro::Task<void> task);
    void finished(quint64 id);

    quint64 m_nextID = 1;
    QList<quint64> m_order;
    QHash<quint64, std::shared_ptr<Tracked>> m_entries;
    // Cleared when the set goes: a watcher that resumes afterwards touches nothing.
    std::shared_ptr<bool> m_alive;
};
