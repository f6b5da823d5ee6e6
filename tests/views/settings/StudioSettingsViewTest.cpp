/*
 * Drives the settings window through its rows, keys, search text and pages, then checks titles,
 * pixels, stored defaults and saved model profiles. The fixture puts a maker for the vault page in
 * place, aims the model endpoints at loopback, and then builds the registry and the window that
 * works on it. Teardown takes those two apart in reverse. Placement is tested without the fixture,
 * since it is worked out from rectangles alone. The media folder test hides and shows the window
 * repeatedly, because showing it is what fills that setting.
 */
#include "models/ModelProfile.h"
#include "platform/ServiceRegistry.h"
#include "platform/UserDefaults.h"
#include "services/account/DuziveServerStore.h"
#include "services/ai/AIEndpoints.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioPreferences.h"
#include "services/media/MediaConfig.h"
#include "services/routing/ModelRegistry.h"
#include "support/CloudServersFixture.h"
#include "support/EventLoopWait.h"
#include "support/ScopedService.h"
#include "support/TextClipping.h"
#include "theme/StudioTheme.h"
#include "SplitInstallLayout.h"
#include "views/settings/SettingsConnectionTest.h"
#include "views/settings/StudioSettingsView.h"
#include "views/settings/VaultSettingsPageMaker.h"
#include "views/workspace/VaultSettingsSection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives the window a real VaultSettingsSection through the page maker interface. The vault test
// casts the current page back to that type, so it depends on this class being the one registered.
class WorkspaceVaultPage final : public VaultSettingsPageMaker {
public:
    QWidget* create(const QString& projectsFolder, QWidget* parent) override
    {
        return new VaultSettingsSection(nullptr, projectsFolder, parent);
    }
};

class StudioSettingsViewTest : public CloudServersFixture {
protected:
    void SetUp() override
    {
        // Must come first: the lines below use the lan and cloud servers and the defaults that
        // belong to the base fixture.
        CloudServersFixture::SetUp();
        // Every model endpoint on a closed loopback port.
        UserDefaults& d = UserDefaults::standard();
        // Without these values a model server running on the developer's own machine could answer
        // and change what the pages show.
        d.setString(QLatin1String(AIClient::EndpointKeys::lanHost), QStringLiteral("127.0.0.1"));
        d.setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), 9);
        d.setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), 9);
        for (FakeHttpServer* server : {&lan, &cloud})
            server->setReply("POST", "/api/studio/pairing/register", reply(500, {{"error", "down"}}));
        // The shared stores the pages read, made before a test looks at the defaults.
        (void)DuziveServerStore::shared();
        (void)StudioPreferences::shared();
        // The window takes the registry by reference, so the registry is made first. Both come
        // after the endpoint values, so they start with those already set.
        registry = std::make_unique<ModelRegistry>();
        window = std::make_unique<StudioSettingsView>(*registry);
    }
    void TearDown() override
    {
        // The window goes while the registry it refers to still exists. Leaving both to the
        // fixture's destructor would keep them alive past the base TearDown, which must run last.
        window.reset();
        registry.reset();
        CloudServersFixture::TearDown();
    }

    // Reads the defaults as they are on disk. The flush comes first so that pending changes are in
    // the file. A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray defaultsBytes() const
    {
        UserDefaults::standard().flush();
        QFile file(UserDefaults::standard().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QColor pixel(const QImage& image, QPoint at) { return image.pixelColor(at); }
    // Compares channel by channel with a tolerance of 3 and ignores alpha. For example, (30, 30,
    // 30) is near (33, 27, 30) but not near (34, 30, 30).
    static bool near(const QColor& a, const QColor& b)
    {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
    }

    // Being a member, it is built before SetUp runs, so the page maker is there before the window
    // is. Declared ahead of the two pointers below, it is also destroyed after them.
    const ScopedService<VaultSettingsPageMaker> vaultPage{std::make_shared<WorkspaceVaultPage>()};
    std::unique_ptr<ModelRegistry> registry;
    std::unique_ptr<StudioSettingsView> window;
};

} // namespace

TEST_F(StudioSettingsViewTest, AFreshWindowIsAtLeastItsMinimumAndOpensOnGeneral)
{
    window->show();
    EXPECT_EQ(window->section(), SettingsSection::general);
    EXPECT_EQ(window->pageTitle()->text(), "General");
    EXPECT_EQ(window->listedSections(), SettingsSections::all());
    EXPECT_EQ(window->sectionList()->currentRow(), 0);
    EXPECT_GE(window->width(), StudioSettingsView::kMinimumWidth);
    EXPECT_GE(window->height(), StudioSettingsView::kMinimumHeight);
    // Asks for far less than the minimum. The check reads the minimum itself, which Qt holds later
    // resizes to, so the request must leave it at 820 by 560.
    window->resize(10, 10);
    EXPECT_EQ(window->minimumSize(), QSize(820, 560));
}

// The same window is shown again for the next way of closing, so a close has to hide it and not
// delete it; deletion would leave the fixture's pointer dangling.
TEST_F(StudioSettingsViewTest, ClosesLikeASecondaryWindowByEscapeCtrlWAndItsCloseButton)
{
    // Closing it never ends the program.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    const struct {
        const char* name;
        std::function<void(QWidget&)> close;
    } ways[] = {
        {"Escape", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"Ctrl+W", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier); }},
        {"close button", [](QWidget& w) { w.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        window->show();
        window->activateWindow();
        // Some platforms never report a window as active. Being visible is then enough, because
        // QTest sends the keys straight to the widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()) || window->isVisible());
        way.close(*window);
        EXPECT_TRUE(processEventsUntil([&] { return !window->isVisible(); }));
    }
}

TEST(StudioSettingsViewPlacement, OpensWhollyOnTheMainWindowsScreen)
{
    const QSize size(900, 600);
    const QSize minimum(820, 560);
    // Worked for the low window: centring gives x = 0 + (800 - 900) / 2 = -50 and y = 600 + (400 -
    // 600) / 2 = 500. The left edge moves to 0, and since 500 + 600 passes the bottom at 1000, y
    // becomes 400. The second screen needs no move: 2000 + (1200 - 900) / 2 = 2150 and (800 - 600)
    // / 2 = 100. The five screens have room for 900 by 600, so the size stays as asked.
    const struct {
        const char* name;
        QRect anchor;
        QRect available;
        QRect expected;
    } cases[] = {
        // Centred over the main window.
        {"centred", QRect(100, 100, 1400, 800), QRect(0, 0, 1600, 1000), QRect(350, 200, 900, 600)},
        // A main window low on the screen: moved up until the window fits.
        {"low main window", QRect(0, 600, 800, 400), QRect(0, 0, 1600, 1000), QRect(0, 400, 900, 600)},
        // The main window on a second screen to the right.
        {"second screen", QRect(2000, 0, 1200, 800), QRect(1920, 0, 1280, 1024), QRect(2150, 100, 900, 600)},
        // A small screen: no larger than its free area, never below the minimum.
        {"small screen", QRect(0, 0, 800, 500), QRect(0, 32, 1280, 688), QRect(0, 32, 900, 600)},
        // No main window: the screen's middle.
        {"no anchor", QRect(), QRect(0, 0, 1600, 1000), QRect(350, 200, 900, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect frame = StudioSettingsView::openingFrame(size, minimum, c.anchor, c.available);
        EXPECT_EQ(frame, c.expected);
        // Shared edges count as inside, so a frame that ends exactly at the bottom of the free
        // area passes.
        EXPECT_TRUE(c.available.contains(frame));
    }
}

TEST_F(StudioSettingsViewTest, TheSearchHidesRowsButNeverThePageShown)
{
    window->show();
    // Row 12 is Network's place in the unfiltered list. A section added above it shifts this
    // number and the one at the end of the test.
    window->sectionList()->setCurrentRow(12);
    EXPECT_EQ(window->section(), SettingsSection::network);
    EXPECT_EQ(window->pageTitle()->text(), "Network");

    // Upper case still finds the vault row, so the match ignores case. Network's own row is now
    // filtered out, which empties the selection but must not be taken as a change of section.
    window->setSearch("VAULT");
    EXPECT_EQ(window->listedSections(), QList<SettingsSection>{SettingsSection::vault});
    EXPECT_EQ(window->section(), SettingsSection::network);
    EXPECT_EQ(window->pageTitle()->text(), "Network");
    EXPECT_TRUE(window->sectionList()->selectedItems().isEmpty());

    window->setSearch("nothing like it");
    EXPECT_TRUE(window->listedSections().isEmpty());
    EXPECT_EQ(window->currentPage()->objectName(), "SettingsPage:network");

    window->setSearch("");
    // The section stayed on Network throughout, so its row is current again as soon as the filter
    // is gone.
    EXPECT_EQ(window->sectionList()->currentRow(), 12);
}

TEST_F(StudioSettingsViewTest, ReadingEveryPageOnEmptyDefaultsWritesNothing)
{
    window->show();
    QCoreApplication::processEvents();
    // Taken after the first show, because showing the window may itself fill in a setting, as the
    // media folder test does. What is measured is the effect of visiting pages.
    const QByteArray before = defaultsBytes();
    for (SettingsSection section : SettingsSections::all()) {
        window->setSection(section);
        QCoreApplication::processEvents();
        // Proves that the page really changed; otherwise the byte comparison could pass without
        // the pages having been read.
        EXPECT_EQ(window->pageTitle()->text(), SettingsSections::title(section));
    }
    window->setSection(SettingsSection::general);
    QCoreApplication::processEvents();
    // Comparing raw bytes also catches a page that writes a default value back explicitly,
    // although its meaning would be the same.
    EXPECT_EQ(defaultsBytes(), before);
}

TEST_F(StudioSettingsViewTest, VaultPageStartsAtTheProjectsFolder)
{
    window->show();
    window->setSection(SettingsSection::vault);
    // The cast gives null for another page type, so it also shows that the window got its page
    // from the registered maker.
    auto* vault = qobject_cast<VaultSettingsSection*>(window->currentPage());
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->root(), DuziveInstallLayout::projectsRoot());
}

TEST_F(StudioSettingsViewTest, EverySectionDrawsItsListSelectionAndTitle)
{
    window->resize(900, 640);
    window->show();
    // When this variable names a folder, a PNG of each section is saved there for looking at by
    // eye. The checks are the same with or without it.
    const QString shots = qEnvironmentVariable("DUZIVE_SETTINGS_SHOTS");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    QListWidget* list = window->sectionList();
    for (SettingsSection section : SettingsSections::all()) {
        SCOPED_TRACE(SettingsSections::toRaw(section).toStdString());
        window->setSection(section);
        QCoreApplication::processEvents();
        const QImage image = window->grab().toImage();
        if (!shots.isEmpty())
            image.save(shots + "/" + SettingsSections::toRaw(section) + ".png");

        // The list's empty ground below its rows is the sidebar colour.
        const QPoint ground = list->mapTo(window.get(), QPoint(list->width() / 2, list->height() - 4));
        EXPECT_TRUE(near(pixel(image, ground), StudioTheme::sidebar())) << pixel(image, ground).name().toStdString();

        // The selected row stands out from the ground; another row does not.
        const int row = int(SettingsSections::all().indexOf(section));
        // visualItemRect answers in viewport coordinates, which is why the point is mapped from
        // the viewport and not from the list.
        const QRect selected = list->visualItemRect(list->item(row));
        const QPoint inSelected = list->viewport()->mapTo(window.get(), QPoint(selected.right() - 4, selected.center().y()));
        EXPECT_FALSE(near(pixel(image, inSelected), StudioTheme::sidebar()));
        // Row 0 is compared with row 1, and the other rows with row 0, so the comparison row is
        // not the selected one.
        const QRect other = list->visualItemRect(list->item(row == 0 ? 1 : 0));
        const QPoint inOther = list->viewport()->mapTo(window.get(), QPoint(other.right() - 4, other.center().y()));
        EXPECT_TRUE(near(pixel(image, inOther), StudioTheme::sidebar()));

        // The title is drawn in light text on the window's dark ground.
        const QRect title(window->pageTitle()->mapTo(window.get(), QPoint(0, 0)), window->pageTitle()->size());
        // Counts the bright pixels inside the title label. More than 40 are needed, so a blank
        // title or one in dark text fails, while a few stray light pixels are not enough.
        int light = 0;
        for (int y = title.top(); y <= title.bottom(); ++y) {
            for (int x = title.left(); x <= title.right(); ++x)
                light += pixel(image, {x, y}).lightness() > 160 ? 1 : 0;
        }
        EXPECT_GT(light, 40);
        // Samples just inside the label's top right corner, which the title text must leave free.
        EXPECT_TRUE(near(pixel(image, title.topRight() + QPoint(-1, 1)), StudioTheme::bg()));
    }
}

TEST_F(StudioSettingsViewTest, TheMediaOutputFolderIsFilledOnceWhenEmpty)
{
    DuziveInstallLayout::resetForTesting();
    window->show();
    EXPECT_EQ(MediaConfig::outputDirSetting.value(), testHome.home() + "/DUZIVE/Data/media");
    // Filling the setting stores a path and does not create the folder.
    EXPECT_FALSE(QDir(testHome.home() + "/DUZIVE/Data/media").exists());

    window->hide();
    // A value that is not empty survives the next show, even though this folder is made up.
    MediaConfig::outputDirSetting.set("/somewhere/chosen");
    window->show();
    EXPECT_EQ(MediaConfig::outputDirSetting.value(), "/somewhere/chosen");

    const DuziveInstallLayout::Layout layout = splitInstallLayout(testHome.path("Apps/DUZIVE"), testHome.path("Store/Data"));
    ASSERT_TRUE(DuziveInstallLayout::save(layout));
    window->hide();
    // Emptied again, the setting is refilled from the saved layout. The result is
    // Store/Data/media, so it follows the data path and not the install root at Apps/DUZIVE.
    MediaConfig::outputDirSetting.set("");
    window->show();
    EXPECT_EQ(MediaConfig::outputDirSetting.value(), layout.dataPath + "/media");
}

TEST_F(StudioSettingsViewTest, SavingFromTheModelEditorReplacesOrAppends)
{
    ModelProfile fresh;
    fresh.id = QUuid::createUuid();
    fresh.name = "Fresh";
    fresh.provider = AIProviderKind::ollama;
    fresh.modelID = "llama3";
    const qsizetype count = registry->profiles().size();
    window->saveEditedProfile(fresh);
    ASSERT_EQ(registry->profiles().size(), count + 1);
    EXPECT_EQ(registry->profiles().last().name, "Fresh");

    // The id stays the same and only the name changes, so this save must replace the entry. The
    // count therefore stays at count + 1.
    fresh.name = "Renamed";
    window->saveEditedProfile(fresh);
    EXPECT_EQ(registry->profiles().size(), count + 1);
    EXPECT_EQ(registry->profiles().last().name, "Renamed");
    // A second registry has to load its profiles from storage, which shows that the save went
    // further than memory.
    const ModelRegistry reloaded;
    ASSERT_EQ(reloaded.profiles().size(), count + 1);
    EXPECT_EQ(reloaded.profiles().last().name, "Renamed");
}

TEST_F(StudioSettingsViewTest, TheConnectionLineIsSharedByThePagesOfOneWindow)
{
    window->show();
    // Set while General is shown, so the text must carry over to the Network page's own label.
    window->connectionTest().setText("OK — LAN somewhere");
    window->setSection(SettingsSection::network);
    const QLabel* line = window->currentPage()->findChild<QLabel*>("ConnectionTestLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "OK — LAN somewhere");
    EXPECT_FALSE(line->isHidden());
}

// Every section shows its text whole at the window's first size (or scrolls).
TEST_F(StudioSettingsViewTest, EverySectionShowsAllItsTextAtTheFirstSize)
{
    window->show();
    for (const SettingsSection section : SettingsSections::all()) {
        window->setSection(section);
        // Laid out: a page's rows get their heights over a few turns of the loop.
        QStringList findings;
        (void)processEventsUntil([&] {
            // Overwritten on each turn, so after a timeout it holds the latest findings. That is
            // why the wait's result is dropped: the comparison below fails and prints them.
            findings = TextClipping::findings(window.get());
            return findings.isEmpty();
        }, std::chrono::seconds(2));
        EXPECT_EQ(findings.join('\n').toStdString(), "") << int(section);
    }
}
