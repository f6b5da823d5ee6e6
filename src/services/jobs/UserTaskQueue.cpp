/*
 * Keeps the user's to-do list in memory and mirrors it to storage as one JSON array. Each change
 * works on a copy of m_items, hands it to setItems, which swaps it in and signals, and then calls
 * persist. Changes to a single item go through updateFirst, which skips both steps when there is
 * nothing to do. The reading methods filter and sort copies and leave the stored order alone.
 * Running a task is up to the caller, who takes nextPending and reports progress through the mark
 * methods.
 */
#include "services/jobs/UserTaskQueue.h"

#include "platform/Clock.h"
#include "platform/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

// A finished task stays on show this long after it was created (not after it ended).
constexpr qint64 kUserTaskFinishedVisibleSeconds = 120;

// A failed task counts as open: it stays on show and in the to-do count until it is requeued or
// removed.
bool userTaskIsOpen(UserTaskStatus status)
{
    return status == UserTaskStatus::pending || status == UserTaskStatus::running || status == UserTaskStatus::failed;
}

// Priority first, then age; the caller's stable sort keeps the stored order of ties.
bool userTaskRanksBefore(const UserTaskItem& a, const UserTaskItem& b)
{
    // The enum's declaration order is the rank, so high is 0 and comes first.
    if (a.priority != b.priority)
        return int(a.priority) < int(b.priority);
    return a.createdAt < b.createdAt;
}

std::optional<QList<UserTaskItem>> userTaskDecodeList(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<UserTaskItem> items;
    for (const QJsonValue& value : document.array()) {
        std::optional<UserTaskItem> item = UserTaskItem::fromJson(value);
        // One unreadable item rejects the whole list, so a partial list never replaces the stored
        // one.
        if (!item)
            return std::nullopt;
        items.append(*item);
    }
    return items;
}

} // namespace

UserTaskQueue::UserTaskQueue(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<UserTaskItem>();
    // The signal from this load goes out before a caller can connect, so the first state has to be
    // read, not awaited.
    load();
}

void UserTaskQueue::setItems(const QList<UserTaskItem>& items)
{
    // The list is replaced before the signal, so slots already see the new state. Saving is left
    // to the caller.
    m_items = items;
    Q_EMIT itemsChanged();
}

void UserTaskQueue::persist()
{
    QJsonArray array;
    // Reads m_items and not a caller's copy, so if a slot changed the queue during the signal, the
    // outer save still writes the newest list.
    for (const UserTaskItem& item : std::as_const(m_items))
        array.append(item.toJson());
    storage.set(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void UserTaskQueue::load()
{
    const std::optional<QByteArray> data = storage.stored();
    if (!data)
        return;
    // An unreadable list is left in storage untouched until the next change replaces it.
    std::optional<QList<UserTaskItem>> items = userTaskDecodeList(*data);
    if (!items)
        return;
    // Nothing runs any more after a restart; its callers start it again.
    for (UserTaskItem& item : *items) {
        if (item.status == UserTaskStatus::running)
            item.status = UserTaskStatus::pending;
    }
    setItems(*items);
    // Writes back the statuses that were just reset from running to pending.
    persist();
}

UserTaskItem UserTaskQueue::add(const QString& title, UserTaskPriority priority)
{
    const QString trimmed = Text::trimmed(title);
    const UserTaskItem item{QUuid::createUuid(), trimmed.isEmpty() ? QStringLiteral("Untitled task") : trimmed,
                            priority, UserTaskStatus::pending, Clock::shared().now()};
    QList<UserTaskItem> items = m_items;
    items.append(item);
    setItems(items);
    persist();
    return item;
}

void UserTaskQueue::remove(const QUuid& id)
{
    // An unknown id causes neither a signal nor a write.
    if (indexOf(id) < 0)
        return;
    QList<UserTaskItem> items = m_items;
    // Drops every item with this id, whereas updateFirst changes only the first.
    items.removeIf([&id](const UserTaskItem& item) { return item.id == id; });
    setItems(items);
    persist();
}

void UserTaskQueue::cancel(const QUuid& id)
{
    // Changes the status alone; a finished or failed task is left as it is.
    updateFirst(id, [](UserTaskItem& item) {
        if (item.status != UserTaskStatus::pending && item.status != UserTaskStatus::running)
            return false;
        item.status = UserTaskStatus::cancelled;
        return true;
    });
}

void UserTaskQueue::requeue(const QUuid& id)
{
    // The creation time is kept, so a requeued task returns to its old place by age instead of
    // going to the back.
    updateFirst(id, [](UserTaskItem& item) {
        if (item.status != UserTaskStatus::failed && item.status != UserTaskStatus::cancelled)
            return false;
        item.status = UserTaskStatus::pending;
        return true;
    });
}

void UserTaskQueue::setPriority(const QUuid& id, UserTaskPriority priority)
{
    updateFirst(id, [priority](UserTaskItem& item) {
        item.priority = priority;
        return true;
    });
}

// These three set the status whatever it was before, unlike cancel and requeue, which check it
// first.
void UserTaskQueue::markRunning(const QUuid& id) { setStatus(id, UserTaskStatus::running); }
void UserTaskQueue::markCompleted(const QUuid& id) { setStatus(id, UserTaskStatus::completed); }
void UserTaskQueue::markFailed(const QUuid& id) { setStatus(id, UserTaskStatus::failed); }

void UserTaskQueue::setStatus(const QUuid& id, UserTaskStatus status)
{
    updateFirst(id, [status](UserTaskItem& item) {
        item.status = status;
        return true;
    });
}

// Only looks: until the caller marks the item as running, the next call returns the same one. A
// high task created at 10:05 comes before a normal one from 10:00.
std::optional<UserTaskItem> UserTaskQueue::nextPending() const
{
    QList<UserTaskItem> pending;
    for (const UserTaskItem& item : m_items) {
        if (item.status == UserTaskStatus::pending)
            pending.append(item);
    }
    if (pending.isEmpty())
        return std::nullopt;
    std::stable_sort(pending.begin(), pending.end(), userTaskRanksBefore);
    return pending.first();
}

QList<UserTaskItem> UserTaskQueue::displayItems() const
{
    QList<UserTaskItem> shown;
    for (const UserTaskItem& item : m_items) {
        if (userTaskIsOpen(item.status))
            shown.append(item);
    }
    // The comparison below is strict: a task created at 12:00:00 and completed since is shown at
    // 12:01:59 and gone at 12:02:00. Reaching that moment changes no item, so itemsChanged is not
    // emitted for it.
    const QDateTime cutoff = Clock::shared().now().addSecs(-kUserTaskFinishedVisibleSeconds);
    for (const UserTaskItem& item : m_items) {
        if (!userTaskIsOpen(item.status) && item.createdAt > cutoff)
            shown.append(item);
    }
    return sortForDisplay(shown);
}

QList<UserTaskItem> UserTaskQueue::visibleItems() const
{
    QList<UserTaskItem> visible;
    for (const UserTaskItem& item : m_items) {
        if (item.status == UserTaskStatus::pending || item.status == UserTaskStatus::running)
            visible.append(item);
    }
    return visible;
}

std::optional<UserTaskItem> UserTaskQueue::runningItem() const
{
    for (const UserTaskItem& item : m_items) {
        if (item.status == UserTaskStatus::running)
            return item;
    }
    return std::nullopt;
}

int UserTaskQueue::todoCount() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(),
                             [](const UserTaskItem& item) { return userTaskIsOpen(item.status); }));
}

// The group outweighs the priority: a running low task stands above a pending high one. Failed,
// completed and cancelled tasks share the last group.
QList<UserTaskItem> UserTaskQueue::sortForDisplay(QList<UserTaskItem> items)
{
    // 0 running, 1 pending, 2 everything else.
    const auto group = [](const UserTaskItem& item) {
        switch (item.status) {
        case UserTaskStatus::running:
            return 0;
        case UserTaskStatus::pending:
            return 1;
        default:
            return 2;
        }
    };
    std::stable_sort(items.begin(), items.end(), [&group](const UserTaskItem& a, const UserTaskItem& b) {
        if (group(a) != group(b))
            return group(a) < group(b);
        return userTaskRanksBefore(a, b);
    });
    return items;
}

qsizetype UserTaskQueue::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

// Lets change edit a copy of the list; if it returns false, the copy is dropped with no signal and
// no write. A change that returns true is signalled and saved even if the value stayed the same.
void UserTaskQueue::updateFirst(const QUuid& id, const std::function<bool(UserTaskItem&)>& change)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    QList<UserTaskItem> items = m_items;
    if (!change(items[index]))
        return;
    setItems(items);
    persist();
}
