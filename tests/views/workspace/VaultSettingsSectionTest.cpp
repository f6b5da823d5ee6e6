#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/VaultUpdater.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/InstalledStudioFixture.h"
#include "views/workspace/VaultPanelView.h"
#include "views/workspace/VaultSettingsSection.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class VaultSettingsSectionTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        shop = projects + "/Shop";
        garden = projects + "/Garden";
        ASSERT_TRUE(QDir().mkpath(shop));
        ASSERT_TRUE(QDir().mkpath(garden));
    }

    // Waits for a panel to have read its vault at least `reads` times.
    static bool waitForReads(QSignalSpy& spy, qsizetype reads)
    {
        return QTest::qWaitFor([&] { return spy.size() >= reads; }, 10000);
    }

    static QString shownText(const QWidget& page)
    {
        QString all;
        for (const QLabel* label : page.findChildren<QLabel*>())
            all += label->text() + QLatin1Char('\n');
        return all;
    }

    UserDefaults& defaults = UserDefaults::standard();
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    QString shop;
    QString garden;
};

// What the chat saves into the open project's vault is on the page, masked, under the
// project's name; the page follows the folder the workspace opens next.
TEST_F(VaultSettingsSectionTest, TheChatsSaveIsListedUnderTheOpenProject)
{
    workspace.openFolder(QUrl::fromLocalFile(shop), false, false);
    VaultSettingsSection page(&workspace, projects);
    EXPECT_TRUE(page.listsOpenProject());
    EXPECT_EQ(page.root().toStdString(), shop.toStdString());
    EXPECT_EQ(page.projectLine()->text().toStdString(), ("Vault of the open project Shop (" + shop + ")").toStdString());
    QSignalSpy reads(page.panel(), &VaultPanelView::reloaded);
    page.show();
    ASSERT_TRUE(waitForReads(reads, 1));
    EXPECT_TRUE(page.panel()->entries().isEmpty());

    // As the chat saves it: the request, the chat's folder, the login check on.
    const std::optional<VaultUpdater::UpdateResult> saved
        = VaultUpdater::processIfCredentialIntent("vault api key is sk-live-93c1f0", shop, true);
    ASSERT_TRUE(saved.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.panel()->entries().size() == 1; }, 10000));
    EXPECT_EQ(page.panel()->entries().first().entry.name, "API Token");
    EXPECT_FALSE(page.panel()->showsEmptyState());
    EXPECT_FALSE(shownText(page).contains("sk-live-93c1f0")) << shownText(page).toStdString();

    // Another project opens: its own (empty) vault, under its name.
    workspace.openFolder(QUrl::fromLocalFile(garden), false, false);
    EXPECT_EQ(page.root().toStdString(), garden.toStdString());
    EXPECT_EQ(page.projectLine()->text().toStdString(), ("Vault of the open project Garden (" + garden + ")").toStdString());
    QSignalSpy gardenReads(page.panel(), &VaultPanelView::reloaded);
    ASSERT_TRUE(waitForReads(gardenReads, 1));
    EXPECT_TRUE(page.panel()->entries().isEmpty());
}

// With no project open the page says so and lists the Projects folder's vault, where the
// chat saves then.
TEST_F(VaultSettingsSectionTest, WithNoProjectOpenThePageSaysSoAndListsTheProjectsFolder)
{
    const struct {
        const char* name;
        std::optional<QUrl> open;
    } cases[] = {
        {"nothingOpen", std::nullopt},
        {"theProjectsFolderItself", QUrl::fromLocalFile(projects + "/")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VaultSettingsSection::openProject(c.open, projects), std::nullopt) << c.name;
    }
    EXPECT_EQ(VaultSettingsSection::openProject(QUrl::fromLocalFile(shop), projects), shop);

    VaultSettingsSection page(nullptr, projects);
    EXPECT_FALSE(page.listsOpenProject());
    EXPECT_EQ(page.root(), projects);
    EXPECT_TRUE(page.projectLine()->text().startsWith("No project is open."));
    EXPECT_TRUE(page.projectLine()->text().contains(projects));
    EXPECT_EQ(page.panel()->projectRoot(), projects);
}

} // namespace
