#include "platform/SerialFileWriter.h"

#include "platform/JsonFile.h"
#include "platform/WorkPool.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <mutex>
#include <utility>

struct SerialFileWriter::State {
    struct Entry {
        std::shared_ptr<const Content> content; // null: the file is to be removed
        quint64 stamp = 0;                      // when it was asked, among all requests
        bool queued = false;                    // in `order`, not taken yet
    };

    explicit State(AtomicFileWriter::Mode m)
        : mode(m)
    {
    }

    const AtomicFileWriter::Mode mode;
    mutable std::mutex mutex; // guards the members below
    // A file's entry stays here while it is written, so that readers see it until the file
    // holds it.
    QHash<QString, Entry> waiting;
    QList<QString> order;
    QHash<QString, quint64> versions;
    quint64 stamps = 0;
    bool draining = false; // the pool's task is started and has not found the queue empty

    // One file operation at a time, so that an older content never lands after a newer one.
    std::mutex turn;

    // With `mutex` held.
    quint64 ask(const QString& path, std::shared_ptr<const Content> content, bool& startDrain)
    {
        Entry& entry = waiting[path];
        entry.content = std::move(content);
        entry.stamp = ++stamps;
        // A file that waits keeps its place: the order of first requests is kept, and the
        // file carries its newest content when its turn comes.
        if (!entry.queued) {
            entry.queued = true;
            order.append(path);
        }
        startDrain = !draining;
        draining = true;
        return ++versions[path];
    }

    // Writes or removes the first waiting file; false when none waits. The pool's task ends
    // its turn when it finds none, in the same step, so that a request made just then
    // starts another task.
    bool landNext(bool poolTask)
    {
        const std::lock_guard oneAtATime(turn);
        QString path;
        std::shared_ptr<const Content> content;
        quint64 stamp = 0;
        {
            const std::lock_guard lock(mutex);
            if (order.isEmpty()) {
                if (poolTask)
                    draining = false;
                return false;
            }
            path = order.takeFirst();
            Entry& entry = waiting[path];
            entry.queued = false;
            content = entry.content;
            stamp = entry.stamp;
        }
        if (content) {
            if (const tl::expected<void, QString> written = JsonFile::write(path, content->bytes(), mode); !written)
                qWarning("SerialFileWriter: cannot write %s: %s", qPrintable(path), qPrintable(written.error()));
        } else if (QFile::exists(path) && !QFile::remove(path)) {
            qWarning("SerialFileWriter: cannot remove %s", qPrintable(path));
        }
        const std::lock_guard lock(mutex);
        const auto landed = waiting.constFind(path);
        if (landed != waiting.cend() && landed->stamp == stamp)
            waiting.erase(landed);
        return true;
    }
};

SerialFileWriter::SerialFileWriter(AtomicFileWriter::Mode mode)
    : m_state(std::make_shared<State>(mode))
{
}

SerialFileWriter::~SerialFileWriter()
{
    flush();
}

void SerialFileWriter::startDrain(const std::shared_ptr<State>& state)
{
    WorkPool::pool()->start([state] {
        while (state->landNext(true)) {
        }
    });
}

quint64 SerialFileWriter::write(const QString& path, std::shared_ptr<const Content> content)
{
    Q_ASSERT(content);
    bool start = false;
    quint64 version = 0;
    {
        const std::lock_guard lock(m_state->mutex);
        version = m_state->ask(path, std::move(content), start);
    }
    if (start)
        startDrain(m_state);
    return version;
}

quint64 SerialFileWriter::remove(const QString& path)
{
    bool start = false;
    quint64 version = 0;
    {
        const std::lock_guard lock(m_state->mutex);
        version = m_state->ask(path, nullptr, start);
    }
    if (start)
        startDrain(m_state);
    return version;
}

bool SerialFileWriter::writeNow(const QString& path, const QByteArray& bytes)
{
    const std::lock_guard oneAtATime(m_state->turn);
    quint64 askedBefore = 0;
    {
        const std::lock_guard lock(m_state->mutex);
        ++m_state->versions[path];
        askedBefore = m_state->stamps;
    }
    const tl::expected<void, QString> written = JsonFile::write(path, bytes, m_state->mode);
    if (!written)
        qWarning("SerialFileWriter: cannot write %s: %s", qPrintable(path), qPrintable(written.error()));
    // The waiting content of the file was asked before this write and must not land after
    // it; one asked while it ran is newer and keeps its turn.
    const std::lock_guard lock(m_state->mutex);
    const auto older = m_state->waiting.constFind(path);
    if (older != m_state->waiting.cend() && older->stamp <= askedBefore) {
        if (older->queued)
            m_state->order.removeOne(path);
        m_state->waiting.erase(older);
    }
    return written.has_value();
}

std::optional<std::shared_ptr<const SerialFileWriter::Content>> SerialFileWriter::pending(const QString& path) const
{
    const std::lock_guard lock(m_state->mutex);
    const auto entry = m_state->waiting.constFind(path);
    if (entry == m_state->waiting.cend())
        return std::nullopt;
    return entry->content;
}

quint64 SerialFileWriter::version(const QString& path) const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->versions.value(path);
}

void SerialFileWriter::flush()
{
    // The last call finds the queue empty only once the file the pool's task took before
    // has landed: it waits for that turn first.
    while (m_state->landNext(false)) {
    }
}

bool SerialFileWriter::isIdle() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->waiting.isEmpty();
}
