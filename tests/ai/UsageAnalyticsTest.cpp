/*
 * Exercises the per-model usage counters through recording, loading, the summary text and the
 * stored JSON. Character counts go in and whole tokens come out, at four characters per token. The
 * expected lists are complete, so each test relies on starting with an empty store.
 */
#include "platform/UserDefaults.h"
#include "services/ai/UsageAnalytics.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <thread>
#include <vector>

using UsageAnalytics::Record;

namespace {

class UsageAnalyticsTest : public TestHomeFixture {
};

} // namespace

TEST_F(UsageAnalyticsTest, RecordsPerModelAndSummarises)
{
    EXPECT_EQ(UsageAnalytics::summary(), QStringLiteral("No usage yet. Run a task with a frontier model."));

    UsageAnalytics::record("gpt-4o", 4000, 10);
    EXPECT_EQ(QJsonDocument::fromJson(*UsageAnalytics::storedRecords.stored()),
              QJsonDocument::fromJson(R"([{"model": "gpt-4o", "calls": 1, "inputTokens": 1000, "outputTokens": 2}])"));

    // Division is rounded down for each call before adding: 7/4 gives 1, so four calls bring the
    // input from 1000 to 1004. Adding the characters first would give 28/4 = 7 and so 1007. Output
    // stays at 2, because 3/4 is 0.
    for (int i = 0; i < 4; ++i)
        UsageAnalytics::record("gpt-4o", 7, 3); // 1 and 0 tokens per call
    for (int i = 0; i < 9; ++i)
        UsageAnalytics::record("GPT-4o", 8, 8);
    // Model names differing only in letter case stay separate records. Loading keeps the order of
    // first use, whereas the summary puts the model with more calls first.
    EXPECT_EQ(UsageAnalytics::load(), QList<Record>({{"gpt-4o", 5, 1004, 2}, {"GPT-4o", 9, 18, 18}}));
    EXPECT_EQ(UsageAnalytics::summary(), QStringLiteral("Total: 14 calls · ~1022 in / ~20 out tokens\n"
                                                        "• GPT-4o: 9 calls · ~18/18 tok\n"
                                                        "• gpt-4o: 5 calls · ~1004/2 tok"));
}

TEST_F(UsageAnalyticsTest, EqualCallsKeepTheirStoredOrder)
{
    // Zero characters still count as a call. With one call each, "b" stays ahead of "a" because it
    // was stored first, so ties are not sorted by name.
    UsageAnalytics::record("b", 0, 0);
    UsageAnalytics::record("a", 0, 0);
    EXPECT_TRUE(UsageAnalytics::summary().endsWith(QStringLiteral("• b: 1 calls · ~0/0 tok\n• a: 1 calls · ~0/0 tok")));
}

TEST_F(UsageAnalyticsTest, AnUnreadableListReadsAsNoneAndIsReplaced)
{
    // The entry lacks "outputTokens", and that alone makes the whole list read as empty. The next
    // record then starts a new list, so the three calls of "a" do not come back.
    UsageAnalytics::storedRecords.set(R"([{"model": "a", "calls": 3, "inputTokens": 1}])");
    EXPECT_TRUE(UsageAnalytics::load().isEmpty());
    EXPECT_EQ(UsageAnalytics::summary(), QStringLiteral("No usage yet. Run a task with a frontier model."));
    UsageAnalytics::record("b", 4, 4);
    EXPECT_EQ(UsageAnalytics::load(), QList<Record>({{"b", 1, 1, 1}}));
}

TEST_F(UsageAnalyticsTest, ConcurrentRecordsLoseNothing)
{
    std::vector<std::thread> threads;
    // Four threads of 25 calls at one token each way must add up to exactly 100. An update lost
    // between reading and writing the list would leave a lower number.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 25; ++i)
                UsageAnalytics::record("m", 4, 4);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(UsageAnalytics::load(), QList<Record>({{"m", 100, 100, 100}}));
}
