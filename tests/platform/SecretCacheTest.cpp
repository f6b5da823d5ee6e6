/*
 * Runs the cache against a store whose calls the tests can hold, fail, refuse and count. Most
 * tests write a secret directly into that store or close its gate, call the cache on the main
 * thread, check what it says at once, then open the gate and check both cache and store. Answers
 * and signals reach the main thread as events, so results are awaited with QTest::qWaitFor, which
 * keeps the event loop running. The last two tests use the shared cache and the installed store
 * instead of the fixture's own pair.
 */
#include "platform/SecretCache.h"
#include "platform/SecretStore.h"
#include "platform/WorkPool.h"
#include "support/GatedSecretStore.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kService = QStringLiteral("DUZIVE");
const QString kAccount = QStringLiteral("duzive.frontier.apiKey");

using State = SecretCache::State;

class SecretCacheTest : public TestHomeFixture {
protected:
    void TearDown() override { store->open(); } // nothing stays held when an assertion failed

    // Waits for the queued store calls to end, with the events they post delivered.
    bool settle()
    {
        bool done = false;
        // No test stores this entry, so the cache has no answer ready and has to ask the store.
        // That question queues behind the calls made earlier, and its answer therefore comes after
        // theirs.
        cache->get(QStringLiteral("settle"), QStringLiteral("marker"), nullptr, [&](auto) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    std::shared_ptr<GatedSecretStore> store = std::make_shared<GatedSecretStore>();
    // Declared after the store, so it is destroyed first. TearDown has opened the gate by then,
    // and no store call is still held while the cache goes away.
    std::unique_ptr<SecretCache> cache = std::make_unique<SecretCache>(store);
};

TEST_F(SecretCacheTest, AHangingKeyringDoesNotHoldTheMainThread)
{
    store->write(kService, kAccount, QStringLiteral("sk-stored"));
    store->close();
    QSignalSpy changed(cache.get(), &SecretCache::changed);

    // Each call returns while the store is held (a blocking one would wait here).
    EXPECT_EQ(cache->lookup(kService, kAccount).state, State::unknown);
    EXPECT_EQ(cache->read(kService, kAccount), SecretRead::failed()) << "the main thread's read never waits";
    cache->preload({{kService, kAccount}, {kService, QStringLiteral("other")}});
    // Two entries are wanted by now, yet only one call waits at the gate: store calls run one
    // after the other, and the second stays queued behind the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->waiting() == 1; }, 10000));
    EXPECT_EQ(cache->lookup(kService, kAccount).state, State::unknown);
    EXPECT_TRUE(changed.isEmpty());

    store->open();
    // One signal per entry, also for "other", which turns out to be absent: going from unknown to
    // absent counts as a change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 2; }, 10000));
    const SecretCache::Lookup known = cache->lookup(kService, kAccount);
    EXPECT_EQ(known.state, State::present);
    EXPECT_EQ(known.secret, QStringLiteral("sk-stored"));
    EXPECT_EQ(cache->lookup(kService, QStringLiteral("other")).state, State::absent);
    EXPECT_EQ(changed.first(), (QVariantList{kService, kAccount}));
    // The direct write above is one call, and the loads of the two entries are the other two. The
    // repeated lookup, the read and the preload of kAccount add none.
    EXPECT_EQ(store->calls(), 3) << "one question per entry, however often it was looked up";
}

TEST_F(SecretCacheTest, AChangeShowsAtOnceAndReachesTheStoreInOrder)
{
    // With the gate closed no write can finish, so the checks before open() see what the cache
    // shows by itself.
    store->close();
    QSignalSpy changed(cache.get(), &SecretCache::changed);
    QList<bool> results;
    for (int i = 1; i <= 20; ++i)
        cache->set(kService, kAccount, QString::number(i), nullptr, [&](bool ok) { results.append(ok); });
    // No event loop ran since the loop above, so each set() must have emitted its signal before
    // returning.
    EXPECT_EQ(changed.size(), 20);
    EXPECT_EQ(cache->lookup(kService, kAccount).secret, QStringLiteral("20"));
    EXPECT_EQ(cache->read(kService, kAccount), SecretRead::found(QStringLiteral("20")));

    store->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 20; }, 10000));
    EXPECT_FALSE(results.contains(false));
    // Asks the store directly, because the cache would say "20" even if the writes had landed in
    // another order.
    EXPECT_EQ(store->read(kService, kAccount), SecretRead::found(QStringLiteral("20"))) << "the last write landed last";

    bool removed = false;
    cache->remove(kService, kAccount, nullptr, [&](bool ok) { removed = ok; });
    // Absent rather than unknown: a removal is a known answer and needs no new load.
    EXPECT_EQ(cache->lookup(kService, kAccount).state, State::absent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed; }, 10000));
    EXPECT_EQ(store->read(kService, kAccount), SecretRead::notFound());
}

TEST_F(SecretCacheTest, GetAnswersOnTheMainThreadFromTheStoreOrTheCache)
{
    store->write(kService, QStringLiteral("a"), QStringLiteral("from store"));
    cache->set(kService, QStringLiteral("b"), QString()); // present though empty

    struct Case {
        QString account;
        std::optional<QString> expected;
    };
    // One entry only the store knows, one the cache already knows, and one neither has. An empty
    // secret comes back as an engaged optional holding an empty string, a missing one as nullopt.
    const Case cases[] = {{QStringLiteral("a"), QStringLiteral("from store")},
                          {QStringLiteral("b"), QString()},
                          {QStringLiteral("c"), std::nullopt}};
    for (const Case& c : cases) {
        bool answered = false;
        std::optional<QString> got;
        QThread* answeredOn = nullptr;
        cache->get(kService, c.account, nullptr, [&](std::optional<QString> value) {
            answered = true;
            got = value;
            answeredOn = QThread::currentThread();
        });
        // Holds for "b" too, whose value is already in the cache.
        EXPECT_FALSE(answered) << "always later, never inside the call";
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000)) << c.account.toStdString();
        EXPECT_EQ(got, c.expected) << c.account.toStdString();
        EXPECT_EQ(answeredOn, QThread::currentThread());
    }
    // The entry is present, but hasSecret() also wants a text that is not empty.
    EXPECT_FALSE(cache->lookup(kService, QStringLiteral("b")).hasSecret());
    // lookup() does not wait for a load, so this passes only because the get() above left its
    // answer in the cache.
    EXPECT_TRUE(cache->lookup(kService, QStringLiteral("a")).hasSecret());
}

TEST_F(SecretCacheTest, ARefusedWriteIsReportedAndUndone)
{
    store->write(kService, kAccount, QStringLiteral("old"));
    store->refuseWrites(true);
    QSignalSpy failed(cache.get(), &SecretCache::writeFailed);
    // Stays empty until the callback runs, which tells "not answered yet" from a reported false.
    std::optional<bool> result;
    // Holds the write so that "new" can be seen before the refusal arrives.
    store->close();
    cache->set(kService, kAccount, QStringLiteral("new"), nullptr, [&](bool ok) { result = ok; });
    EXPECT_EQ(cache->lookup(kService, kAccount).secret, QStringLiteral("new"));
    store->open();

    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_FALSE(*result);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first(), (QVariantList{kService, kAccount}));
    // The cache was never asked for this entry before the set(), so "old" can only have come from
    // the store, not from a remembered earlier value.
    EXPECT_EQ(cache->lookup(kService, kAccount).secret, QStringLiteral("old")) << "back to what the store holds";
}

TEST_F(SecretCacheTest, ALateAnswerDoesNotUndoALaterChange)
{
    store->write(kService, kAccount, QStringLiteral("stored"));
    store->close();
    cache->lookup(kService, kAccount); // a load that will be slow
    // The load must already be inside the store before set() runs. Its answer, "stored", then
    // belongs to the time before the change and arrives after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->waiting() == 1; }, 10000));
    cache->set(kService, kAccount, QStringLiteral("typed"));
    store->open();
    ASSERT_TRUE(settle());
    EXPECT_EQ(cache->lookup(kService, kAccount).secret, QStringLiteral("typed"));
    EXPECT_EQ(store->read(kService, kAccount), SecretRead::found(QStringLiteral("typed")));
}

TEST_F(SecretCacheTest, CallbacksForAnObjectThatWentAwayAreDropped)
{
    store->close();
    auto* view = new QObject;
    int calls = 0;
    cache->get(kService, kAccount, view, [&](auto) { ++calls; });
    cache->set(kService, kAccount, QStringLiteral("s"), view, [&](bool) { ++calls; });
    // Deleted while the gate is closed, so neither callback can have run before its object is
    // gone.
    delete view;
    store->open();
    // Zero calls proves something only once both store calls have ended and their events were
    // delivered.
    ASSERT_TRUE(settle());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(store->read(kService, kAccount), SecretRead::found(QStringLiteral("s"))) << "the write itself still happens";
}

TEST_F(SecretCacheTest, AWorkerReadWaitsForTheStoreAndFillsTheCache)
{
    store->write(kService, kAccount, QStringLiteral("sk"));
    QSignalSpy changed(cache.get(), &SecretCache::changed);
    QFuture<SecretRead> read = WorkPool::run([this] { return cache->read(kService, kAccount); });
    // Waiting with result() here would run the call on this thread instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 10000));
    EXPECT_EQ(read.result(), SecretRead::found(QStringLiteral("sk")));
    EXPECT_EQ(cache->lookup(kService, kAccount).secret, QStringLiteral("sk"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, 10000)) << "delivered on the main thread";
}

// A read the store could not answer is told apart from a missing secret and is not
// kept: the next question asks again and learns what the store holds.
TEST_F(SecretCacheTest, AFailedReadIsReportedAndAskedAgain)
{
    store->write(kService, kAccount, QStringLiteral("sk"));
    store->failReads(true);
    QSignalSpy changed(cache.get(), &SecretCache::changed);
    // Has to run on a worker: on the main thread read() returns failed for an entry that is merely
    // unknown, which would say nothing about the store.
    auto readOnPool = [this] {
        QFuture<SecretRead> read = WorkPool::run([this] { return cache->read(kService, kAccount); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 10000));
        return read.result();
    };
    EXPECT_EQ(readOnPool(), SecretRead::failed());
    EXPECT_EQ(cache->lookup(kService, kAccount).state, State::unknown);
    store->failReads(false);
    EXPECT_EQ(readOnPool(), SecretRead::found(QStringLiteral("sk")));
    // The cache takes what was found on the main thread, and answers from it there
    // without asking the store again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache->lookup(kService, kAccount).secret == QStringLiteral("sk"); }, 10000));
    // Counted from here instead of against a fixed number, since lookups of an unknown entry start
    // loads of their own.
    const int asked = store->calls();
    EXPECT_EQ(cache->read(kService, kAccount), SecretRead::found(QStringLiteral("sk")));
    EXPECT_EQ(store->calls(), asked) << "the failed read was not kept, the found one was";
}

// The shared cache follows the store that is installed, so one test's secrets never
// show in the next one's.
TEST_F(SecretCacheTest, TheSharedCacheForgetsWhatAReplacedStoreHeld)
{
    SecretCache& shared = SecretCache::shared();
    shared.set(kService, kAccount, QStringLiteral("first"));
    EXPECT_EQ(shared.lookup(kService, kAccount).secret, QStringLiteral("first"));
    SecretStore::install(SecretStore::makeMemoryStore());
    // Unknown, not absent: the old entry is dropped at once, but the new store has not answered
    // yet. This lookup also starts the load whose result the next line awaits.
    EXPECT_EQ(shared.lookup(kService, kAccount).state, State::unknown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared.lookup(kService, kAccount).state == State::absent; }, 10000));
}

// A home inside a test gives the test its own store back when it ends, and the cache
// shows that store's secrets again, not the inner one's.
TEST_F(SecretCacheTest, ANestedHomeGivesBackTheStoreItReplaced)
{
    ASSERT_TRUE(SecretStore::shared().write(kService, kAccount, QStringLiteral("outer")));
    // Keeps the outer store alive while the inner one is installed, so the pointer comparisons
    // stay meaningful.
    const std::shared_ptr<SecretStore> outer = SecretStore::backend();
    SecretCache& shared = SecretCache::shared();
    {
        TestHome inner;
        EXPECT_NE(SecretStore::backend(), outer);
        shared.set(kService, kAccount, QStringLiteral("inner"));
        EXPECT_EQ(shared.lookup(kService, kAccount).secret, QStringLiteral("inner"));
    }
    EXPECT_EQ(SecretStore::backend(), outer);
    // The first lookups may find the entry unknown while it loads from the outer store. Present
    // alone would fit "inner" as well, hence the check of the text that follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared.lookup(kService, kAccount).state == State::present; }, 10000));
    EXPECT_EQ(shared.lookup(kService, kAccount).secret, QStringLiteral("outer"));
    // Asks the store itself, so an "inner" written to the wrong store would show even if the cache
    // looked right.
    EXPECT_EQ(SecretStore::shared().read(kService, kAccount), SecretRead::found(QStringLiteral("outer")));
}

} // namespace
