#include "services/projects/SilentFixEngine.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

using FixResult = SilentFixEngine::FixResult;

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

TEST_F(SilentFixEngineTest, TheFirstRepairThatHandlesWinsAndIsRememberedForFiveMinutes)
{
    QStringList tried;
    fixes.addRepair([&tried](const QString&, const QString&) -> std::optional<FixResult> {
        tried.append(QStringLiteral("skips"));
        return std::nullopt;
    });
    fixes.addRepair([&tried](const QString&, const QString&) -> std::optional<FixResult> {
        tried.append(QStringLiteral("declines"));
        return FixResult{false, QStringLiteral("ignored")};
    });
    fixes.addRepair([&tried](const QString&, const QString& root) -> std::optional<FixResult> {
        tried.append(QStringLiteral("handles in ") + root);
        return FixResult{true, QStringLiteral("Rebuilt")};
    });
    fixes.addRepair([&tried](const QString&, const QString&) -> std::optional<FixResult> {
        tried.append(QStringLiteral("never asked"));
        return FixResult{true, std::nullopt};
    });

    const QString failure = QStringLiteral("License revoked ") + QString(200, QLatin1Char('x'));
    EXPECT_EQ(fixes.attemptAutoFix(failure, QStringLiteral("/p")), (FixResult{true, QStringLiteral("Rebuilt")}));
    EXPECT_EQ(tried, (QStringList{QStringLiteral("skips"), QStringLiteral("declines"), QStringLiteral("handles in /p")}));

    // Known by its first 120 characters, lower-cased.
    const QString sameStart = QStringLiteral("LICENSE REVOKED ") + QString(104, QLatin1Char('x')) + QStringLiteral("other tail");
    clockScope.clock().advance(std::chrono::seconds(300));
    EXPECT_TRUE(fixes.shouldSuppressFromChat(sameStart));
    EXPECT_FALSE(fixes.shouldSuppressFromChat(QStringLiteral("license revoked")));
    clockScope.clock().advance(std::chrono::seconds(1));
    EXPECT_FALSE(fixes.shouldSuppressFromChat(failure));
}

} // namespace
