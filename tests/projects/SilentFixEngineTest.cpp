/*
 * Tests how SilentFixEngine offers a failure to its repairs and which failures it then keeps out
 * of the chat. attemptAutoFix asks the added repairs in order, passing the failure text, the
 * project path and the cancel token; nullopt hands the failure on, while a FixResult ends the
 * attempt. A handled failure is remembered for a time, and shouldSuppressFromChat consults that
 * memory. Time comes from the test clock, so expiry is checked without waiting.
 */
#include "services/projects/SilentFixEngine.h"

#include "platform/CancelToken.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

using FixResult = SilentFixEngine::FixResult;

// The engine is one shared object, so it is reset on both sides of each test; added repairs and
// remembered failures would otherwise reach the next one.
class SilentFixEngineTest : public ::testing::Test {
protected:
    TestClock::Scope clockScope;
    SilentFixEngine& fixes = SilentFixEngine::shared();

    void SetUp() override { fixes.resetForTesting(); }
    void TearDown() override { fixes.resetForTesting(); }
};

TEST_F(SilentFixEngineTest, WithoutRepairsNothingIsHandledOrRemembered)
{
    EXPECT_EQ(fixes.attemptAutoFix(QStringLiteral("license revoked"), QStringLiteral("/p")), FixResult{});
    EXPECT_FALSE(fixes.shouldSuppressFromChat(QStringLiteral("license revoked")));
    // Recoverable failures are suppressed whether or not anything was repaired.
    EXPECT_TRUE(fixes.shouldSuppressFromChat(QStringLiteral("Ollama is offline")));
}

TEST_F(SilentFixEngineTest, TheFirstRepairWithAResultEndsTheAttemptAndAHandledOneIsRemembered)
{
    QStringList tried;
    const CancelToken token;
    fixes.addRepair([&tried, &token](const QString&, const QString&, const CancelToken* cancel) -> std::optional<FixResult> {
        // Comparing addresses shows that the caller's own token arrives. The second attempt passes
        // none and logs plain "skips".
        tried.append(cancel == &token ? QStringLiteral("skips, with the token") : QStringLiteral("skips"));
        return std::nullopt;
    });
    fixes.addRepair([&tried](const QString& detail, const QString& root, const CancelToken*) -> std::optional<FixResult> {
        tried.append(QStringLiteral("answers in ") + root);
        if (detail.startsWith(QLatin1String("model")))
            return FixResult{false, std::nullopt};
        return FixResult{true, QStringLiteral("Rebuilt")};
    });
    fixes.addRepair([&tried](const QString&, const QString&, const CancelToken*) -> std::optional<FixResult> {
        tried.append(QStringLiteral("never asked"));
        return FixResult{true, std::nullopt};
    });

    // An unhandled result still ends the attempt: nothing later may take the failure.
    EXPECT_EQ(fixes.attemptAutoFix(QStringLiteral("model offline"), QStringLiteral("/p"), &token), FixResult{});
    EXPECT_EQ(tried, (QStringList{QStringLiteral("skips, with the token"), QStringLiteral("answers in /p")}));
    EXPECT_FALSE(fixes.shouldSuppressFromChat(QStringLiteral("model offline")));

    tried.clear();
    const QString failure = QStringLiteral("License revoked ") + QString(200, QLatin1Char('x'));
    EXPECT_EQ(fixes.attemptAutoFix(failure, QStringLiteral("/p")), (FixResult{true, QStringLiteral("Rebuilt")}));
    EXPECT_EQ(tried, (QStringList{QStringLiteral("skips"), QStringLiteral("answers in /p")}));

    // Known by its first 120 characters, lower-cased, for just under five minutes.
    const QString sameStart = QStringLiteral("LICENSE REVOKED ") + QString(104, QLatin1Char('x')) + QStringLiteral("other tail");
    clockScope.clock().advance(std::chrono::milliseconds(299999));
    // "License revoked " has 16 characters, so 104 x's fill up the 120 and the different tail does
    // not count. The clock stands 1 ms short of 300,000.
    EXPECT_TRUE(fixes.shouldSuppressFromChat(sameStart));
    // A shorter text has a different key, even though the remembered failure begins with it.
    EXPECT_FALSE(fixes.shouldSuppressFromChat(QStringLiteral("license revoked")));
    clockScope.clock().advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(fixes.shouldSuppressFromChat(failure));
}

} // namespace
