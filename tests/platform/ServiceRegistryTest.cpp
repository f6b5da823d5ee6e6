/*
 * Checks that the registry keeps one service per interface type, that nested ScopedService objects
 * put back what they replaced, and that get() can run on worker threads while another thread calls
 * set(). Greeter and Counter are two unrelated types, so a mix-up between slots would show.
 */
#include "platform/ServiceRegistry.h"
#include "support/ScopedService.h"

#include <QString>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class Greeter {
public:
    explicit Greeter(QString word)
        : word(std::move(word))
    {
    }
    virtual ~Greeter() = default;
    // Const, so the reader threads below can look at it without a lock.
    const QString word;
};

class Counter {
public:
    int count = 0;
};

TEST(ServiceRegistryTest, EachInterfaceHoldsItsOwnServiceAndScopesPutBackThePrevious)
{
    EXPECT_EQ(ServiceRegistry::get<Greeter>(), nullptr);
    const auto hello = std::make_shared<Greeter>(QStringLiteral("hello"));
    {
        const ScopedService<Greeter> outer(hello);
        const ScopedService<Counter> counter(std::make_shared<Counter>());
        EXPECT_EQ(ServiceRegistry::get<Greeter>(), hello);
        {
            const ScopedService<Greeter> inner(std::make_shared<Greeter>(QStringLiteral("hi")));
            EXPECT_EQ(ServiceRegistry::get<Greeter>()->word, QStringLiteral("hi"));
            // Replacing the Greeter must leave the Counter slot alone.
            EXPECT_NE(ServiceRegistry::get<Counter>(), nullptr);
        }
        EXPECT_EQ(ServiceRegistry::get<Greeter>(), hello);
        {
            // A test may take a service away for its duration.
            const ScopedService<Greeter> none(nullptr);
            EXPECT_EQ(ServiceRegistry::get<Greeter>(), nullptr);
        }
        EXPECT_EQ(ServiceRegistry::get<Greeter>(), hello);
    }
    EXPECT_EQ(ServiceRegistry::get<Greeter>(), nullptr);
    EXPECT_EQ(ServiceRegistry::get<Counter>(), nullptr);
    // Only the local pointer is left: the copies returned by get() ended with their statements,
    // and those held for the scopes ended with the scopes.
    EXPECT_EQ(hello.use_count(), 1) << "the registry keeps no copy once the scope ended";
}

// Workers read while the main thread replaces: every read is a whole service, kept alive
// by the reader's own pointer after it has been replaced.
TEST(ServiceRegistryTest, ReadsFromWorkersNeverSeeAHalfReplacedService)
{
    const ScopedService<Greeter> scope(std::make_shared<Greeter>(QStringLiteral("first")));
    std::atomic<bool> stop = false;
    std::atomic<int> bad = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::shared_ptr<Greeter> greeter = ServiceRegistry::get<Greeter>();
                // A null pointer counts as bad too: there must be no moment between two services
                // when none is installed.
                if (!greeter || (greeter->word != QLatin1String("first") && greeter->word != QLatin1String("second")))
                    ++bad;
            }
        });
    }
    // Even i installs "second" and odd i "first", so the last round, 1999, leaves "first".
    for (int i = 0; i < 2000; ++i)
        ServiceRegistry::set<Greeter>(std::make_shared<Greeter>(i % 2 ? QStringLiteral("first") : QStringLiteral("second")));
    stop = true;
    // The readers use `stop` and `bad` by reference and must end before these locals do.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(bad, 0);
}

} // namespace
