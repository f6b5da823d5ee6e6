/*
 * Drives the vault panel against real entries saved under a temporary home, with the owner check
 * replaced by a script of yes and no answers. A test saves its entries first, then builds the
 * panel, which reads them when it is shown and signals once the listing is in. From there the
 * tests act through the panel's coroutines or its buttons and compare the rows, the status text,
 * the revealed IDs and the stored vault. The project root ties these together: saving, loading,
 * the key lookup and the panel all take the same path.
 */
#include "platform/OwnerAuthenticator.h"
#include "platform/SecretStore.h"
#include "services/workspace/ProjectVault.h"
#include "services/workspace/VaultKeychain.h"
#include "support/TestHome.h"
#include "views/workspace/VaultPanelView.h"
#include "views/workspace/VaultRowView.h"
#include "views/workspace/VaultSettingsSection.h"

#include <QComboBox>
#include <QCoroTask>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <gtest/gtest.h>

namespace {

// The owner check as a test scripts it: the answers in turn, then refusals.
class ScriptedOwner final : public OwnerAuthenticator {
public:
    // Used up from the front, one for each check. With {true, false, true} the first and third
    // checks pass, and a fourth would be refused because the queue is empty.
    std::deque<bool> answers;
    // Counts refused checks as well as granted ones, so a test can tell "not asked" from "asked
    // and refused".
    int asked = 0;

    QCoro::Task<bool> authenticate(QObject*) override
    {
        // Nothing is awaited in this body, so the answer is settled without a turn of the event
        // loop.
        ++asked;
        bool answer = false;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
};

class VaultPanelViewTest : public TestHomeFixture {
protected:
    void SetUp() override { OwnerAuthenticator::install(owner); }
    // Takes the scripted owner out again, so its leftover answers cannot serve a later test.
    void TearDown() override { OwnerAuthenticator::install(nullptr); }

    // Builds an entry in memory only; it reaches the vault when a test passes it to saveEntries.
    // Each call makes a new ID, so two entries of the same name stay distinct, while the fixed
    // whole-second UTC time keeps the date independent of when the test runs.
    static VaultEntry stored(const QString& name, VaultCategory category, const QString& secret,
                             std::optional<QString> host = std::nullopt, std::optional<QString> notes = std::nullopt)
    {
        return VaultEntry{QUuid::createUuid().toString(QUuid::WithoutBraces), name, category, std::move(host),
                          std::nullopt, secret, std::move(notes), QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
    }

    // Shows the panel and waits for the listing it reads on coming on screen.
    std::unique_ptr<VaultPanelView> shownPanel()
    {
        auto panel = std::make_unique<VaultPanelView>(root);
        // The spy must exist before show(), or a listing that finishes early would go unseen and
        // the wait would run its full ten seconds.
        QSignalSpy reloaded(panel.get(), &VaultPanelView::reloaded);
        panel->show();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns the panel.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reloaded.size() == 1; }, 10000));
        return panel;
    }

    static QStringList names(const QList<CredentialProvider::MaskedEntry>& rows)
    {
        QStringList shown;
        for (const CredentialProvider::MaskedEntry& row : rows)
            shown.append(row.entry.name);
        return shown;
    }

    // Initialised from testHome, which belongs to the base fixture and so already exists at this
    // point.
    QString root = testHome.path(QStringLiteral("Projects/Shop"));
    std::shared_ptr<ScriptedOwner> owner = std::make_shared<ScriptedOwner>();
};

TEST_F(VaultPanelViewTest, AnEmptyVaultShowsTheEmptyStateAndGetsItsKey)
{
    const auto panel = shownPanel();
    EXPECT_TRUE(panel->showsEmptyState());
    EXPECT_EQ(panel->status(), QString());
    EXPECT_TRUE(panel->statusLabel()->isHidden());
    // No entry was saved here, so showing the panel is enough for a key to be found under this
    // root's account.
    EXPECT_TRUE(SecretStore::shared()
                    .read(QString::fromLatin1(VaultKeychain::kService), VaultKeychain::accountID(root))
                    .isFound());
}

TEST_F(VaultPanelViewTest, TheStatusLineCountsEveryEntry)
{
    // The second pass saves three entries over the one from the first, and a new panel reads them.
    // The plural is fixed: a single entry also reads "1 entries".
    for (int count : {1, 3}) {
        SCOPED_TRACE(count);
        QList<VaultEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.append(stored(QStringLiteral("E%1").arg(i), VaultCategory::other, QStringLiteral("secret")));
        ASSERT_TRUE(ProjectVault::saveEntries(entries, root));
        const auto panel = shownPanel();
        EXPECT_FALSE(panel->showsEmptyState());
        EXPECT_EQ(panel->status(), QString::number(count) + QStringLiteral(" entries · AES-256-GCM · Keychain key"));
        EXPECT_EQ(panel->statusLabel()->text(), panel->status());
        EXPECT_EQ(panel->list()->count(), count);
    }
}

TEST_F(VaultPanelViewTest, DeletingUnderAFilterDeletesTheRowShownThereAndHidesEverySecret)
{
    // The categories alternate so that positions differ between the two lists: Maps is 3 in the
    // vault but 1 among the API tokens, where vault position 1 is Stripe.
    const QList<VaultEntry> entries{stored("Box", VaultCategory::sshKeys, "box-pass"),
                                    stored("Stripe", VaultCategory::apiTokens, "stripe-key"),
                                    stored("Gateway", VaultCategory::sshKeys, "gw-pass"),
                                    stored("Maps", VaultCategory::apiTokens, "maps-key")};
    ASSERT_TRUE(ProjectVault::saveEntries(entries, root));
    const auto panel = shownPanel();
    owner->answers = {true};
    // waitFor runs the event loop until the coroutine ends, so the result can be checked on the
    // next line.
    QCoro::waitFor(panel->toggleReveal(entries[0].id));
    ASSERT_TRUE(panel->revealedIDs().contains(entries[0].id));

    panel->categoryPicker()->setCurrentIndex(panel->categoryPicker()->findText("API Tokens"));
    EXPECT_EQ(panel->filter(), std::optional(VaultCategory::apiTokens));
    EXPECT_EQ(names(panel->filteredEntries()), QStringList({"Stripe", "Maps"}));
    EXPECT_EQ(panel->list()->count(), 2);

    // Position 1 of the filtered rows is Maps, not the vault's second entry; a position
    // past the rows is ignored.
    QCoro::waitFor(panel->deleteEntries({7, 1}));
    EXPECT_EQ(names(panel->entries()), QStringList({"Box", "Stripe", "Gateway"}));
    // Read back from storage, which shows that the deletion was saved and not just dropped from
    // the panel's own list.
    EXPECT_EQ(ProjectVault::loadEntries(root), (QList<VaultEntry>{entries[0], entries[1], entries[2]}));
    // The revealed entry was Box, which was neither deleted nor in the filtered list, yet it is
    // hidden too.
    EXPECT_TRUE(panel->revealedIDs().isEmpty());
    EXPECT_EQ(panel->status(), QStringLiteral("3 entries · AES-256-GCM · Keychain key"));

    // A category nobody has: an empty list under the header, not the empty state.
    panel->setFilter(VaultCategory::other);
    EXPECT_EQ(panel->list()->count(), 0);
    EXPECT_FALSE(panel->showsEmptyState());
}

TEST_F(VaultPanelViewTest, EveryRevealAsksTheOwnerAndHidingDoesNot)
{
    // QString() puts an empty text into each optional, which differs from the nullopt default that
    // means no value at all.
    const VaultEntry entry = stored("Box", VaultCategory::sshKeys, "box-pass", QString(), QString());
    ASSERT_TRUE(ProjectVault::saveEntries({entry}, root));
    const auto panel = shownPanel();
    VaultRowView* row = panel->row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->secretLabel()->text(), QString(8, QChar(0x2022)));
    // A host of empty text still shows its line; notes of empty text show none.
    EXPECT_EQ(row->detailLines(), QStringList({"Host: "}));

    // One answer for each reveal below: the click, the refused attempt and the last one. Hiding in
    // between must not use one up, or the later results would shift.
    owner->answers = {true, false, true};
    row->revealButton()->click();
    // A click only starts the reveal and hands back nothing to wait on, so the test polls the
    // revealed IDs instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->revealedIDs().contains(entry.id); }, 10000));
    EXPECT_EQ(panel->status(), QStringLiteral("Secret revealed — tap Hide when done"));
    // Looked up again, so the checks do not rely on the row widget from before the reveal still
    // being the one in the list.
    row = panel->row(0);
    EXPECT_EQ(row->secretLabel()->text(), "box-pass");
    EXPECT_EQ(row->revealButton()->text(), "Hide");

    row->revealButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->revealedIDs().isEmpty(); }, 10000));
    EXPECT_EQ(owner->asked, 1) << "hiding asks nothing";
    // Hiding leaves the status line as the reveal set it.
    EXPECT_EQ(panel->status(), QStringLiteral("Secret revealed — tap Hide when done"));
    EXPECT_EQ(panel->row(0)->revealButton()->text(), "Reveal");

    // Revealing again asks again: refused, then allowed.
    QCoro::waitFor(panel->toggleReveal(entry.id));
    EXPECT_EQ(owner->asked, 2);
    EXPECT_TRUE(panel->revealedIDs().isEmpty());
    EXPECT_EQ(panel->status(), QStringLiteral("Authentication required to reveal secrets"));
    EXPECT_EQ(panel->row(0)->secretLabel()->text(), QString(8, QChar(0x2022)));
    QCoro::waitFor(panel->toggleReveal(entry.id));
    EXPECT_EQ(owner->asked, 3);
    EXPECT_TRUE(panel->revealedIDs().contains(entry.id));

    // A reload keeps what is shown.
    QCoro::waitFor(panel->reload());
    EXPECT_TRUE(panel->revealedIDs().contains(entry.id));
}

TEST_F(VaultPanelViewTest, TheSettingsSectionShowsTheVaultOfItsRoot)
{
    ASSERT_TRUE(ProjectVault::saveEntries({stored("Box", VaultCategory::sshKeys, "box-pass")}, root));
    VaultSettingsSection section(nullptr, root);
    EXPECT_EQ(section.root(), root);
    ASSERT_NE(section.panel(), nullptr);
    EXPECT_EQ(section.panel()->projectRoot(), root);
    EXPECT_GE(section.panel()->minimumHeight(), 280);
    // The section's panel exists before the section is shown, which lets the spy be attached in
    // time for its first listing.
    QSignalSpy reloaded(section.panel(), &VaultPanelView::reloaded);
    section.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded.size() == 1; }, 10000));
    EXPECT_EQ(section.panel()->entries().size(), 1);
}

} // namespace
