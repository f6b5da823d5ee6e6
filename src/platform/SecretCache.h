#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/SecretStore.h"

// Names one secret in the secret store.
struct SecretKey {
    QString service;
    QString account;
};

// What the main thread knows of the secrets without asking the keyring, which may take a
// minute (an unlock prompt) or never answer. Entries are filled on the work pool at
// start-up (preload), on the first lookup of an entry and after a change; until then an
// entry is unknown. Writes update the entry at once and reach the store on the pool, one
// after another in the order they were made. `changed` and every callback arrive on the
// thread the cache lives on (the main thread). Safe to use from any thread.
class SecretCache final : public QObject {
    Q_OBJECT

public:
    enum class State { unknown, absent, present };
    struct Lookup {
        State state = State::unknown;
        QString secret; // when present; may be empty

        // A secret that is present and not empty.
        bool hasSecret() const { return state == State::present && !secret.isEmpty(); }
    };

    // Reads and writes SecretStore::shared(), whichever store is installed at the time.
    static SecretCache& shared();
    // Reads and writes `store` (tests).
    explicit SecretCache(std::shared_ptr<SecretStore> store, QObject* parent = nullptr);
    // Waits for the writes already queued.
    ~SecretCache() override;

    // Never blocks. An unknown entry starts loading; `changed` tells when it is known.
    Lookup lookup(const QString& service, const QString& account);
    // Starts loading the entries not known yet.
    void preload(const QList<SecretKey>& keys);

    // For blocking work on a worker thread: the known secret, else asks the store on the
    // calling thread and keeps the answer. A read that failed is not kept: the entry stays
    // unknown and the next question asks the store again. On the cache's own thread it
    // never blocks and answers as lookup() does ("failed" while unknown).
    SecretRead read(const QString& service, const QString& account);

    // The secret, or nothing when absent or unreadable, handed to `done` on the cache's
    // thread once the store answered. Not called when `context` was given and is gone by then.
    void get(const QString& service, const QString& account, QObject* context,
             std::function<void(std::optional<QString>)> done);
    // Stores a secret. `done` learns whether the store took it; when it did not, the
    // entry goes back to what the store holds and `writeFailed` is emitted.
    void set(const QString& service, const QString& account, const QString& secret, QObject* context = nullptr,
             std::function<void(bool)> done = {});
    void remove(const QString& service, const QString& account, QObject* context = nullptr,
                std::function<void(bool)> done = {});

Q_SIGNALS:
    // An entry became known or was changed.
    void changed(const QString& service, const QString& account);
    void writeFailed(const QString& service, const QString& account);

private:
    using Key = QPair<QString, QString>;
    struct Entry {
        State state = State::unknown;
        QString secret;
        bool loading = false;
        quint64 generation = 0; // counts local changes, so a late answer does not undo one
    };

    SecretCache(std::function<std::shared_ptr<SecretStore>()> source, QObject* parent);

    // The store to use now; forgets every entry when another store was installed.
    std::shared_ptr<SecretStore> storeLocked();
    // Queues a load of an unknown entry that is not loading yet.
    void startLoadLocked(const Key& key, const std::shared_ptr<SecretStore>& store);
    // Blocking: the known secret, else load().
    SecretRead fetch(const Key& key, const std::shared_ptr<SecretStore>& store);
    // Asks the store (blocking) and keeps a found or missing answer unless the entry
    // changed since `generation` or another store was installed. Returns what the entry
    // holds afterwards ("failed" when it is still unknown).
    SecretRead load(const Key& key, const std::shared_ptr<SecretStore>& store, quint64 generation);
    void change(const Key& key, std::optional<QString> secret, QObject* context, std::function<void(bool)> done);

    // Store calls run one after another on the pool, in the order they were queued.
    void enqueueLocked(std::function<void()> job);
    void drain();
    // Runs `fn` on the cache's thread, unless a context was given and is gone by then.
    void deliver(const QPointer<QObject>& guard, bool hasContext, std::function<void()> fn);
    void notifyChanged(const Key& key);
    static SecretRead valueOf(const Entry& entry);

    std::function<std::shared_ptr<SecretStore>()> m_source;
    std::mutex m_mutex;
    std::shared_ptr<SecretStore> m_store; // the store the entries came from
    QHash<Key, Entry> m_entries;
    std::deque<std::function<void()>> m_jobs;
    bool m_draining = false;
    std::condition_variable m_idle;
};
