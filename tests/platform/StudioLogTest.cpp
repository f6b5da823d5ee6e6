/*
 * Checks the process-wide log: it keeps a limited number of entries, newest first, loses none that
 * fit when threads append together, and echoes entries of level ERROR to standard error. Since
 * earlier entries stay in the log, the tests look only at the newest positions or first push the
 * older entries out with fill().
 */
#include "services/foundation/StudioLog.h"

#include <gtest/gtest.h>

#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

// The log is one per process and never cleared, so each test fills it with enough
// entries of its own to push out whatever came before.
namespace {

// Numbers the messages from 0, so the highest number is the newest entry. With `count` at
// kMaxEntries or more, nothing older remains.
void fill(const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        StudioLog::info(prefix + QString::number(i));
}

} // namespace

TEST(StudioLog, KeepsTheNewest500NewestFirst)
{
    // One entry more than fits: keep-0 drops out and keep-1 becomes the oldest.
    fill(QStringLiteral("keep-"), StudioLog::kMaxEntries + 1);
    const QList<StudioLogEntry> entries = StudioLog::entries();
    ASSERT_EQ(entries.size(), StudioLog::kMaxEntries);
    EXPECT_EQ(entries.first().message, QStringLiteral("keep-500"));
    EXPECT_EQ(entries.last().message, QStringLiteral("keep-1"));
    EXPECT_EQ(entries.first().level, QStringLiteral("INFO"));
    EXPECT_FALSE(entries.first().id.isNull());
    EXPECT_NE(entries.first().id, entries[1].id);
    EXPECT_TRUE(entries.first().date.isValid());
}

TEST(StudioLog, RecentTextGivesTheOldestOfTheNewestFirstList)
{
    // old-0 to old-499 fill the log, then three more entries push out old-0 to old-2. That leaves
    // old-3 as the oldest, so a limit of 2 gives old-4 and old-3.
    fill(QStringLiteral("old-"), StudioLog::kMaxEntries);
    StudioLog::info(QStringLiteral("one"));
    StudioLog::warn(QStringLiteral("two"));
    StudioLog::info(QStringLiteral("three"));

    // The last `limit` of the newest-first list: the oldest entries, still newest first.
    EXPECT_EQ(StudioLog::recentText(2), QStringLiteral("[INFO] old-4\n[INFO] old-3"));
    // A limit above the size gives the whole log. Splitting at line feeds counts entries only
    // because none of these messages contains one.
    const QStringList all = StudioLog::recentText(10'000).split(QLatin1Char('\n'));
    ASSERT_EQ(all.size(), StudioLog::kMaxEntries);
    EXPECT_EQ(all.first(), QStringLiteral("[INFO] three"));
    EXPECT_EQ(all[1], QStringLiteral("[WARN] two"));
    EXPECT_EQ(all.last(), QStringLiteral("[INFO] old-3"));
    EXPECT_EQ(StudioLog::recentText(0), QString());
    EXPECT_EQ(StudioLog::recentText(-5), QString());
}

TEST(StudioLog, ManyThreadsAppendingLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 50; // 400 together: all of them fit
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value, as the loop changes it while the thread runs.
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                StudioLog::warn(QStringLiteral("thread %1 line %2").arg(t).arg(i));
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    const QList<StudioLogEntry> entries = StudioLog::entries();
    ASSERT_LE(entries.size(), StudioLog::kMaxEntries);
    // The newest 400 entries must be the 400 different messages of the threads. A lost one would
    // let an older entry into this range, and a doubled one would shrink the set.
    QSet<QString> seen;
    for (const StudioLogEntry& entry : entries.mid(0, kThreads * kEach))
        seen.insert(entry.message);
    EXPECT_EQ(seen.size(), kThreads * kEach);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(seen.contains(QStringLiteral("thread %1 line 0").arg(t)));
        EXPECT_TRUE(seen.contains(QStringLiteral("thread %1 line %2").arg(t).arg(kEach - 1)));
    }
}

TEST(StudioLog, NeverHoldsMoreThan500WhileThreadsAppend)
{
    std::atomic_bool done{false};
    std::atomic_int largest{0};
    // Reads while 4 writers add 1600 entries together, far beyond the limit, so old entries are
    // being dropped during the reads.
    std::thread reader([&] {
        while (!done) {
            const int size = int(StudioLog::entries().size());
            // Only this thread changes `largest`, so comparing and then storing loses no update.
            if (size > largest)
                largest = size;
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([] { fill(QStringLiteral("flood-"), 400); });
    for (std::thread& writer : writers)
        writer.join();
    // Set only after the writers have ended, so the reader watches the whole flood.
    done = true;
    reader.join();
    EXPECT_LE(largest.load(), StudioLog::kMaxEntries);
    EXPECT_EQ(StudioLog::entries().size(), StudioLog::kMaxEntries);
}

TEST(StudioLog, EchoesOnlyTheExactLevelErrorToStandardError)
{
    testing::internal::CaptureStderr();
    StudioLog::error(QStringLiteral("Builder: disk full ✗"));
    // The level is compared exactly: "error" is stored as given but not echoed. Neither is the
    // word in a message, as the next two calls show.
    StudioLog::append(QStringLiteral("error"), QStringLiteral("lower-case level"));
    StudioLog::info(QStringLiteral("an error in the text"));
    StudioLog::warn(QStringLiteral("ERROR"));
    const std::string echoed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(echoed, "[DUZIVE ERROR] Builder: disk full ✗\n");

    const QList<StudioLogEntry> entries = StudioLog::entries();
    // Newest first: the warning is at 0, the info at 1, the lower-case level at 2 and the real
    // error at 3.
    EXPECT_EQ(entries.at(2).level, QStringLiteral("error"));
    EXPECT_EQ(entries.at(2).message, QStringLiteral("lower-case level"));
    EXPECT_EQ(entries.at(3).level, QStringLiteral("ERROR"));
}

TEST(StudioLog, RecentTextKeepsLineFeedsInsideAMessage)
{
    StudioLog::info(QStringLiteral("first line\nsecond line"));
    // The newest entry comes first and its own line feed splits it, so the first two sections
    // together are one entry. Lines in this text are therefore not a count of entries.
    EXPECT_EQ(StudioLog::recentText(StudioLog::kMaxEntries).section(QLatin1Char('\n'), 0, 1),
              QStringLiteral("[INFO] first line\nsecond line"));
}
