#include "services/engine/runs/RunTaskSet.h"

#include "platform/CancelToken.h"
#include "services/foundation/StudioLog.h"

#include <exception>

RunTaskSet::RunTaskSet() : m_alive(std::make_shared<bool>(true)) {}

RunTaskSet::~RunTaskSet()
{
    *m_alive = false;
    cancelAll();
    // Destroying the watchers detaches the coroutines: each runs on to its end and frees
    // itself there.
}

quint64 RunTaskSet::start(RunTaskKind kind, std::optional<QUuid> rowID, std::shared_ptr<CancelToken> token,
                          QCoro::Task<void> task)
{
    const quint64 id = m_nextID++;
    if (task.isReady())
        return id;
    auto tracked = std::make_shared<Tracked>();
    tracked->entry = {id, kind, rowID, std::move(token)};
    m_entries.insert(id, tracked);
    m_order.append(id);
    // The watcher suspends at once on the running task, so it cannot finish (and leave
    // the set) before it has been stored.
    tracked->watcher = watch(id, std::move(task));
    return id;
}

QCoro::Task<void> RunTaskSet::watch(quint64 id, QCoro::Task<void> task)
{
    const std::shared_ptr<bool> alive = m_alive;
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        StudioLog::append(QStringLiteral("WARN"),
                          QStringLiteral("An agent task ended with an error: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        // The owner went away (or the task was abandoned): nothing to report to.
    }
    if (*alive)
        finished(id);
}

void RunTaskSet::finished(quint64 id)
{
    // The entry's watcher is this very coroutine: dropping the last handle to it here only
    // marks it, and it frees itself once it has returned.
    m_order.removeOne(id);
    m_entries.remove(id);
}

QList<RunTaskEntry> RunTaskSet::running() const
{
    QList<RunTaskEntry> entries;
    entries.reserve(m_order.size());
    for (const quint64 id : m_order)
        entries.append(m_entries.value(id)->entry);
    return entries;
}

qsizetype RunTaskSet::count(RunTaskKind kind) const
{
    qsizetype n = 0;
    for (const auto& tracked : m_entries)
        n += tracked->entry.kind == kind ? 1 : 0;
    return n;
}

void RunTaskSet::cancelAll() const
{
    for (const auto& tracked : m_entries) {
        if (tracked->entry.token)
            tracked->entry.token->cancel();
    }
}

bool RunTaskSet::cancelRow(const QUuid& rowID) const
{
    bool found = false;
    for (const auto& tracked : m_entries) {
        if (tracked->entry.rowID == rowID) {
            found = true;
            if (tracked->entry.token)
                tracked->entry.token->cancel();
        }
    }
    return found;
}
