/*
 * Keeps secrets in memory in front of a slower store, so that the cache's own thread can ask for
 * one without waiting for the store. Lookups answer from the entries at once and queue a load for
 * what is unknown, while changes update the entry first and queue the store write behind it.
 * Queued jobs run one after another on the work pool, and their results come back as signals and
 * callbacks on the cache's thread. One mutex guards the entries, the current store and the queue;
 * store reads and writes happen outside it.
 */
#include "platform/SecretCache.h"

#include "platform/SecretStore.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

SecretCache& SecretCache::shared()
{
    static SecretCache* cache = [] {
        // Lives to the end of the process; the pool's shutdown waits for its writes.
        auto* created = new SecretCache([] { return SecretStore::backend(); }, nullptr);
        // The first caller may be on a worker thread. Callbacks are queued to the cache's thread,
        // and read() decides by it whether it may block, so the cache has to live on the
        // application's thread.
        if (QCoreApplication* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *cache;
}

SecretCache::SecretCache(std::shared_ptr<SecretStore> store, QObject* parent)
    : SecretCache([store] { return store; }, parent)
{
}

SecretCache::SecretCache(std::function<std::shared_ptr<SecretStore>()> source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
{
}

SecretCache::~SecretCache()
{
    // Queued jobs capture this, so destruction waits until drain() has emptied the queue. That
    // also lets pending writes reach the store.
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_draining; });
}

SecretCache::Lookup SecretCache::lookup(const QString& service, const QString& account)
{
    const Key key(service, account);
    std::lock_guard lock(m_mutex);
    // storeLocked() may clear the entries, so it has to run before a reference into them is taken.
    const std::shared_ptr<SecretStore> store = storeLocked();
    const Entry& entry = m_entries[key];
    if (entry.state == State::unknown)
        startLoadLocked(key, store);
    return Lookup{entry.state, entry.secret};
}

void SecretCache::preload(const QList<SecretKey>& keys)
{
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<SecretStore> store = storeLocked();
    for (const SecretKey& secretKey : keys)
        startLoadLocked(Key(secretKey.service, secretKey.account), store);
}

SecretRead SecretCache::read(const QString& service, const QString& account)
{
    // On the cache's own thread this never waits for the store: a secret not yet known comes back
    // as failed, and a load is queued that ends in changed() if it succeeds. Other threads block
    // in fetch() until the store answers.
    if (QThread::currentThread() == thread()) {
        const Lookup known = lookup(service, account);
        return valueOf(Entry{known.state, known.secret});
    }
    std::shared_ptr<SecretStore> store;
    {
        std::lock_guard lock(m_mutex);
        store = storeLocked();
    }
    return fetch(Key(service, account), store);
}

void SecretCache::get(const QString& service, const QString& account, QObject* context,
                      std::function<void(std::optional<QString>)> done)
{
    const Key key(service, account);
    const QPointer<QObject> guard(context);
    const bool given = context != nullptr;
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<SecretStore> store = storeLocked();
    const Entry& entry = m_entries[key];
    if (entry.state != State::unknown) {
        // Even a known value goes through the event loop, so done never runs inside get() or under
        // the lock.
        deliver(guard, given, [done, value = valueOf(entry).value()] { done(value); });
        return;
    }
    enqueueLocked([this, key, store, guard, given, done] {
        const std::optional<QString> value = fetch(key, store).value();
        deliver(guard, given, [done, value] { done(value); });
    });
}

void SecretCache::set(const QString& service, const QString& account, const QString& secret, QObject* context,
                      std::function<void(bool)> done)
{
    change(Key(service, account), secret, context, std::move(done));
}

void SecretCache::remove(const QString& service, const QString& account, QObject* context,
                         std::function<void(bool)> done)
{
    change(Key(service, account), std::nullopt, context, std::move(done));
}

void SecretCache::change(const Key& key, std::optional<QString> secret, QObject* context,
                         std::function<void(bool)> done)
{
    const QPointer<QObject> guard(context);
    const bool given = context != nullptr;
    {
        std::lock_guard lock(m_mutex);
        const std::shared_ptr<SecretStore> store = storeLocked();
        Entry& entry = m_entries[key];
        entry.state = secret ? State::present : State::absent;
        entry.secret = secret.value_or(QString());
        // The number marks this change as the newest for the key. A load that started under a
        // lower number will not overwrite it.
        const quint64 generation = ++entry.generation;
        enqueueLocked([this, key, secret, store, generation, guard, given, done] {
            const bool stored = secret ? store->write(key.first, key.second, *secret)
                                       : store->remove(key.first, key.second);
            if (!stored) {
                // Show what the store really holds, unless a later change is on its way.
                load(key, store, generation);
                deliver({}, false, [this, key] { Q_EMIT writeFailed(key.first, key.second); });
            }
            if (done)
                deliver(guard, given, [done, stored] { done(stored); });
        });
    }
    // Emitted after the lock is released, because a slot may call straight back into lookup(),
    // which takes the same mutex. The store write may still be pending at this point.
    notifyChanged(key);
}

std::shared_ptr<SecretStore> SecretCache::storeLocked()
{
    std::shared_ptr<SecretStore> current = m_source();
    if (current != m_store) {
        // What we knew belongs to the store that was replaced (tests install their own).
        m_entries.clear();
        m_store = current;
    }
    return current;
}

void SecretCache::startLoadLocked(const Key& key, const std::shared_ptr<SecretStore>& store)
{
    Entry& entry = m_entries[key];
    if (entry.state != State::unknown || entry.loading)
        return;
    // Stops repeated lookups from queueing the same load again. load() clears it even when the
    // read fails, so a later lookup tries once more.
    entry.loading = true;
    enqueueLocked([this, key, store] { fetch(key, store); });
}

SecretRead SecretCache::fetch(const Key& key, const std::shared_ptr<SecretStore>& store)
{
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (store == m_store) {
            const Entry& entry = m_entries[key];
            // An earlier job may have filled the entry since this one was queued, which saves a
            // second store read.
            if (entry.state != State::unknown)
                return valueOf(entry);
            generation = entry.generation;
        }
    }
    return load(key, store, generation);
}

SecretRead SecretCache::load(const Key& key, const std::shared_ptr<SecretStore>& store, quint64 generation)
{
    const SecretRead stored = store->read(key.first, key.second);
    bool notify = false;
    SecretRead result = stored;
    {
        std::lock_guard lock(m_mutex);
        // The store was replaced during the read, so the entries now describe another one and must
        // not take this value.
        if (store != m_store)
            return stored;
        Entry& entry = m_entries[key];
        entry.loading = false;
        // A failed read teaches nothing: the entry keeps what it knew.
        if (entry.generation == generation && !stored.isFailed()) {
            const State state = stored.isFound() ? State::present : State::absent;
            notify = entry.state != state || entry.secret != stored.secret;
            entry.state = state;
            entry.secret = stored.secret;
        }
        result = valueOf(entry);
    }
    if (notify)
        notifyChanged(key);
    return result;
}

// The caller holds the mutex. At most one drain() runs at a time, so two changes to the same key
// reach the store in the order they were made.
void SecretCache::enqueueLocked(std::function<void()> job)
{
    m_jobs.push_back(std::move(job));
    if (m_draining)
        return;
    m_draining = true;
    WorkPool::run([this] { drain(); });
}

void SecretCache::drain()
{
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                // Cleared under the same lock that found the queue empty, so a job added
                // afterwards starts a new drain instead of being left behind.
                m_draining = false;
                m_idle.notify_all();
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs unlocked, since jobs take the mutex themselves and may spend long in the store.
        job();
    }
}

// A null guard alone is ambiguous: hasContext tells a caller that gave no context, whose callback
// still runs, from one whose context has since been destroyed, whose callback is dropped. The
// check is made at delivery.
void SecretCache::deliver(const QPointer<QObject>& guard, bool hasContext, std::function<void()> fn)
{
    QMetaObject::invokeMethod(
        this,
        [guard, hasContext, fn = std::move(fn)] {
            if (hasContext && guard.isNull())
                return;
            fn();
        },
        Qt::QueuedConnection);
}

void SecretCache::notifyChanged(const Key& key)
{
    if (QThread::currentThread() == thread()) {
        Q_EMIT changed(key.first, key.second);
        return;
    }
    QMetaObject::invokeMethod(this, [this, key] { Q_EMIT changed(key.first, key.second); }, Qt::QueuedConnection);
}

SecretRead SecretCache::valueOf(const Entry& entry)
{
    switch (entry.state) {
    case State::present:
        return SecretRead::found(entry.secret);
    case State::absent:
        return SecretRead::notFound();
    case State::unknown:
        break;
    }
    // Unknown is reported as failed, not as absent, so a caller does not take an unread secret for
    // a missing one.
    return SecretRead::failed();
}
