/*
 * Checks the pairing card against a real pairing manager, a clock moved by hand and two fake
 * servers that refuse registration. Showing the card starts the rotation, and the card then
 * reflects the manager's code, the time left and the last registration error. Time passes only
 * through the test clock, so expected countdown texts are exact, while requests to the servers are
 * awaited by processing events.
 */
#include "services/account/DuziveServerStore.h"
#include "services/cloud/PairingCodeManager.h"
#include "support/CloudServersFixture.h"
#include "support/EventLoopWait.h"
#include "support/TestClock.h"
#include "views/settings/MobileCompanionSettingsSection.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class MobileCompanionSettingsSectionTest : public CloudServersFixture {
protected:
    void SetUp() override
    {
        CloudServersFixture::SetUp();
        // The shared server list may come from an earlier test's home: its profiles
        // would name that home's servers, long gone.
        DuziveServerStore::shared().setServers({DuziveServerProfile::builtInCloud(), DuziveServerProfile::builtInLan()});
        // Both servers refuse, so the card gets an error to show whichever of them is asked.
        for (FakeHttpServer* server : {&lan, &cloud})
            server->setReply("POST", "/api/studio/pairing/register", reply(500, {{"error", "down"}}));
    }

    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : card.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Declared first, so the test clock is in place before the manager and the card are built and
    // stays until both are destroyed.
    TestClock::Scope time;
    PairingCodeManager pairing;
    MobileCompanionSettingsSection card{pairing};
};

} // namespace

TEST_F(MobileCompanionSettingsSectionTest, TheExpiryCountsWholeSecondsAndStopsAtZero)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // Part seconds are dropped, not rounded: 61,900 ms is 61 whole seconds, shown as 1m 1s, and
    // 999 ms is already 0s. A time in the past counts as zero instead of going negative.
    const struct {
        qint64 msecs;
        const char* label;
    } cases[] = {{545'000, "Expires 9m 5s"}, {61'900, "Expires 1m 1s"}, {600'000, "Expires 10m 0s"},
                 {999, "Expires 0m 0s"},     {-5'000, "Expires 0m 0s"}};
    for (const auto& c : cases)
        EXPECT_EQ(MobileCompanionSettingsSection::expiryLabel(now.addMSecs(c.msecs), now), c.label) << c.msecs;
}

TEST_F(MobileCompanionSettingsSectionTest, ShowingTheCardStartsOneRotationAndAFailedRegistrationShowsItsLine)
{
    EXPECT_EQ(card.shownCode(), "------");
    EXPECT_FALSE(card.registerMessageShown());

    card.show();
    ASSERT_TRUE(pairing.isRotating());
    const QString first = pairing.code();
    EXPECT_EQ(card.shownCode(), first);
    EXPECT_EQ(card.shownExpiry(), "Expires 10m 0s");
    EXPECT_TRUE(processEventsUntil([&] { return card.registerMessageShown(); }));
    EXPECT_EQ(card.shownRegisterMessage(), "Server error (500): down");

    // Shown again: the running rotation keeps its code.
    card.hide();
    card.show();
    EXPECT_EQ(pairing.code(), first);
    // 61 of the 600 seconds pass, leaving 539, which is 8m 59s. A restarted rotation would show
    // 10m 0s again.
    time.clock().advance(std::chrono::seconds(61));
    card.hide();
    card.show();
    EXPECT_EQ(pairing.code(), first);
    EXPECT_EQ(card.shownExpiry(), "Expires 8m 59s");

    // A new code is valid for 600 s from the press.
    button("New code")->click();
    EXPECT_EQ(card.shownCode(), pairing.code());
    EXPECT_EQ(pairing.expiresAt(), time.clock().now().addSecs(600));
    EXPECT_EQ(card.shownExpiry(), "Expires 10m 0s");

    // Register now sends the current code again and leaves it.
    const QString current = pairing.code();
    // Earlier steps have already sent registrations, so only a rise above this count proves that
    // the press sent one.
    const qsizetype before = lan.requests("POST", "/api/studio/pairing/register").size();
    button("Register now")->click();
    EXPECT_TRUE(processEventsUntil(
        [&] { return lan.requests("POST", "/api/studio/pairing/register").size() > before; }));
    EXPECT_EQ(pairing.code(), current);
}

TEST_F(MobileCompanionSettingsSectionTest, TheCountdownTicksWhileTheCardIsShown)
{
    card.show();
    time.clock().advance(std::chrono::seconds(5));
    EXPECT_EQ(card.shownExpiry(), "Expires 9m 55s");
    card.hide();
    // 590 seconds are left now, but the label keeps the text of its last tick.
    time.clock().advance(std::chrono::seconds(5));
    EXPECT_EQ(card.shownExpiry(), "Expires 9m 55s") << "no tick while hidden";
}
