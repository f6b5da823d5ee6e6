#include "services/jobs/RestartResumeStore.h"

#include "support/FakeApplicationShell.h"
#include "support/ScopedService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The program's own source tree lives in the test's home for the duration of a test.
class RestartResumeStoreTest : public TestHomeFixture {
protected:
    RestartResumeStoreTest()
    {
        source = testHome.path(QStringLiteral("DuziveSource"));
        QDir().mkpath(source + QStringLiteral("/Sources"));
        qputenv("DUZIVE_SOURCE_ROOT", source.toUtf8());
    }
    ~RestartResumeStoreTest() override
    {
        qunsetenv("DUZIVE_SOURCE_ROOT");
    }

    TestClock::Scope clockScope;
    ScriptedDialogs::Scope dialogs;
    QString source;
    std::shared_ptr<FakeApplicationShell> shell = std::make_shared<FakeApplicationShell>();
    ScopedService<ApplicationShell> shellScope{shell};
};

TEST_F(RestartResumeStoreTest, OnlyASourceFileAsksAndOnlyRestartNowStoresAndRelaunches)
{
    RestartResumeStore& store = RestartResumeStore::shared();
    const RestartResumeStore::AgentState agent{QString(), QStringLiteral("fix the sidebar"), QStringLiteral("Fixing")};

    store.requestRestartIfNeeded(testHome.path(QStringLiteral("Elsewhere/App.swift")), "Saved App.swift", agent, {});
    EXPECT_TRUE(dialogs->asked().isEmpty());

    dialogs->answerQuestion(false);
    store.requestRestartIfNeeded(source + QStringLiteral("/Sources/A.swift"), "Saved A.swift", agent, {});
    ASSERT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
    EXPECT_EQ(dialogs->asked().first().title, QStringLiteral("Restart DUZIVE?"));
    EXPECT_EQ(dialogs->asked().first().buttons, (QStringList{"Restart Now", "Later"}));
    EXPECT_FALSE(store.consumePending());
    EXPECT_EQ(shell->relaunches, 0);

    dialogs->answerQuestion(true);
    store.requestRestartIfNeeded(source + QStringLiteral("/Sources/A.swift"), "Saved A.swift", agent, {});
    EXPECT_EQ(shell->relaunches, 1);
    const auto pending = store.consumePending();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->chatPrompt, QStringLiteral("fix the sidebar")); // the empty queue falls back
    EXPECT_EQ(pending->taskTitle, QStringLiteral("Fixing"));
    EXPECT_EQ(pending->reason, QStringLiteral("Saved A.swift"));
    EXPECT_EQ(pending->savedAt, clockScope.clock().now());
    EXPECT_FALSE(store.consumePending()); // consumed once
}

TEST_F(RestartResumeStoreTest, PendingSessionLeavesOutAbsentTextsAndNeedsReasonAndDate)
{
    const RestartResumeStore::PendingSession bare{std::nullopt, std::nullopt, std::nullopt,
                                                  clockScope.clock().now(), QStringLiteral("why")};
    EXPECT_FALSE(bare.encode().contains("projectPath"));
    EXPECT_EQ(RestartResumeStore::PendingSession::decode(bare.encode()), bare);
    EXPECT_FALSE(RestartResumeStore::PendingSession::decode(R"({"reason":"why"})"));
    EXPECT_FALSE(RestartResumeStore::PendingSession::decode(R"({"savedAt":1.5})"));
}

} // namespace
