/*
 * Drives the games page and the games sidebar with real stores over game folders written to disk.
 * Tests add folders with a manifest, let the store read them, then check the rows, cards, texts
 * and buttons the views build from it. Clicks and menu actions are followed through to the
 * workspace's panels and its project-opened callback. Generated deliverables are replaced by a
 * stub, and teardown drains background work before the fixture goes.
 */
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioPreferences.h"
#include "services/games/GameDeliverables.h"
#include "services/games/GameStore.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/EventLoopWait.h"
#include "support/InstalledStudioFixture.h"
#include "support/QuietProjectDocs.h"
#include "support/ScopedService.h"
#include "support/TestClock.h"
#include "support/TextClipping.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/PanelScrollArea.h"
#include "views/games/GameEngineCard.h"
#include "views/games/GameStudioView.h"
#include "views/games/GamesSidebarDetail.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Writes nothing: documents are skipped, and a port reports success with the path it was given.
class NoDeliverables final : public GameDeliverables {
public:
    void generateDocs(const QString&) override {}
    QString generateWindowsPort(const QString& path) override { return "✅ Windows MAUI scaffold ready → " + path; }
};

// The real game store over the Games folder of an installed studio, with the workspace
// store; documents are not written.
class GameViewsTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the Games folder is placed under its projects path.
        InstalledStudioFixture::SetUp();
        games = projects + "/Games";
        QDir().mkpath(games);
    }
    void TearDown() override
    {
        // The documents asked for when a game opens finish on the pool and resume here:
        // none is left half-way when the test ends.
        for (int round = 0; round < 3; ++round) {
            // Finished pool work can post results to this thread, and handling those can start
            // more pool work, so the two steps alternate.
            WorkPool::pool()->waitForDone();
            QCoreApplication::processEvents();
        }
        // Runs last, after the pool is drained, so background work does not outlast the installed
        // studio it uses.
        InstalledStudioFixture::TearDown();
    }

    // A game folder with its manifest; `rom` adds the ROM build script.
    QString addGame(const QString& folder, const QString& engine, const QString& genre = {}, bool rom = false)
    {
        // This path is returned to the caller and is also the object name of the game's row, which
        // is how tests find a row.
        const QString path = games + "/" + folder;
        QDir().mkpath(path);
        QFile manifest(path + "/.duzive-game.json");
        EXPECT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write(QJsonDocument(QJsonObject{{"engine", engine}, {"name", folder}, {"genre", genre}}).toJson());
        if (rom) {
            // Opening for writing is enough to create the file; the script stays empty.
            QFile script(path + "/build_rom.sh");
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        }
        return path;
    }
    // The view works on the fixture's store and workspace, so a test holds it in a local that is
    // destroyed before them.
    std::unique_ptr<GameStudioView> showStudio()
    {
        auto view = std::make_unique<GameStudioView>(store, workspace);
        view->resize(1000, 800);
        view->show();
        return view;
    }
    static QStringList buttonTexts(QWidget* row)
    {
        QStringList texts;
        for (QPushButton* button : row->findChildren<QPushButton*>())
            texts << button->text();
        return texts;
    }
    // Gathers plain labels first and clamped ones after, so the result is not in reading order;
    // the tests check only its size and contents.
    static QStringList labelTexts(QWidget* row)
    {
        QStringList texts;
        for (QLabel* label : row->findChildren<QLabel*>())
            texts << label->text();
        // The clamped label has no meta-object of its own: findChildren cannot tell it apart.
        for (QWidget* child : row->findChildren<QWidget*>()) {
            if (const auto* label = dynamic_cast<LineClampedLabel*>(child))
                texts << label->text();
        }
        return texts;
    }

    QString games;
    // Members are built from here downwards: the test clock and the replaced services are in place
    // before the stores, and workspace needs prefs and defaults above it. The stores are destroyed
    // first.
    TestClock::Scope time;
    QuietProjectDocs quietDocs;
    ScopedService<GameDeliverables> deliverables{std::make_shared<NoDeliverables>()};
    UserDefaults& defaults = UserDefaults::standard();
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    GameStore store;
};

// The page in the centre column at the room the main window gives it (a 1280x720 and a
// full-HD screen) and at the column's minimum, where it scrolls with visible bars.
TEST_F(GameViewsTest, ThePageShowsAllItsTextInTheCentreColumnOrScrolls)
{
    addGame("Kart", "godot_3d", "Racing around a very long and winding track in the mountains");
    addGame("Maze", "nes_rom_studio", {}, true);
    store.reloadFromDisk();
    const struct {
        const char* name;
        QSize room;
        bool scrolls;
    } cases[] = {{"1280x720", QSize(600, 390), false}, {"1920x1080", QSize(600, 690), false},
                 {"narrowest column", QSize(220, 300), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelScrollArea area(new GameStudioView(store, workspace));
        area.resize(c.room);
        area.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(TextClipping::findings(&area).join('\n').toStdString(), "");
        // Bars are required only in the narrowest case; the two larger ones demand just that no
        // text is clipped.
        if (c.scrolls) {
            EXPECT_TRUE(area.horizontalScrollBar()->isVisible() || area.verticalScrollBar()->isVisible());
        }
        // Every engine card can be scrolled to, with a bar that says so.
        auto* strip = area.page()->findChildren<QScrollArea*>().first();
        // A strip wide enough for its cards needs no bar, so the check applies only when the
        // content is wider than the view.
        if (strip->widget()->width() > strip->viewport()->width()) {
            EXPECT_TRUE(strip->horizontalScrollBar()->isVisible());
        }
    }
}

TEST_F(GameViewsTest, ThePageOpensWithItsDefaults)
{
    auto view = showStudio();
    QStringList ids;
    for (const GameStudioView::EngineCard& card : GameStudioView::engineCards())
        ids << card.id;
    EXPECT_EQ(ids, QStringList({"godot_3d", "nes_rom_studio", "web_3d", "pacman_2d", "swift_3d", "windows_csharp",
                                "unity_3d", "2d_game"}));
    // An assertion rather than an expectation, because the cards are indexed below.
    ASSERT_EQ(view->cards().size(), 8);
    // The default is web_3d, the third card, not the first in the list.
    for (GameEngineCard* card : view->cards())
        EXPECT_EQ(card->isSelected(), card->id() == "web_3d");
    EXPECT_EQ(view->nameField()->text(), "MyGame");
    EXPECT_EQ(view->genreField()->text(), "Open world adventure");
    EXPECT_EQ(view->generateButton()->text(), "Generate 3D Game ↩");
    EXPECT_EQ(view->statusLabel()->text(), store.status());

    // A card changes only the highlight and the engine to create with.
    const QString status = store.status();
    // Index 3 is pacman_2d in the order checked above. The default at index 2 must lose its
    // highlight, so one card at a time is selected.
    QTest::mouseClick(view->cards().at(3), Qt::LeftButton);
    EXPECT_EQ(view->engine(), "pacman_2d");
    EXPECT_TRUE(view->cards().at(3)->isSelected());
    EXPECT_FALSE(view->cards().at(2)->isSelected());
    EXPECT_EQ(store.status(), status);
}

TEST_F(GameViewsTest, CountTextsAndTheEmptyList)
{
    EXPECT_EQ(GameStudioView::countText(0), "0 games");
    EXPECT_EQ(GameStudioView::countText(1), "1 game");
    EXPECT_EQ(GameStudioView::countText(3), "3 games");

    auto view = showStudio();
    EXPECT_TRUE(view->showsEmptyState());
    // The page leaves the count blank for an empty list, although countText(0) would give "0
    // games".
    EXPECT_EQ(view->shownCountText(), "");
    EXPECT_TRUE(view->rows().isEmpty());

    addGame("Alpha", "web_3d");
    // The view is already open, so this also shows that a reload of the store refreshes the rows
    // and count without building the page again.
    store.reloadFromDisk();
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_EQ(view->shownCountText(), "1 game");
    addGame("Beta", "godot_3d");
    store.reloadFromDisk();
    EXPECT_EQ(view->shownCountText(), "2 games");
    EXPECT_EQ(view->rows().size(), 2);
}

TEST_F(GameViewsTest, RowsShowTheirTextsAndTheRomButtonsOnlyForRomProjects)
{
    const QString plain = addGame("Plain", "web_3d");
    const QString rom = addGame("Retro", "2d_game", "platformer", true);
    // Both games are on disk before the page is made and the test asks for no reload, so opening
    // the page has to be enough to list them.
    auto view = showStudio();
    ASSERT_EQ(view->rows().size(), 2);
    // Rows are told apart by object name, so the test does not depend on their order.
    for (QWidget* row : view->rows()) {
        SCOPED_TRACE(row->objectName().toStdString());
        if (row->objectName() == plain) {
            EXPECT_EQ(buttonTexts(row), QStringList({"Open", "▶ Play", "Windows", "Delete"}));
            // Three labels without a genre; the other game has one and shows four.
            EXPECT_EQ(labelTexts(row).size(), 3);
        } else {
            EXPECT_EQ(row->objectName(), rom);
            EXPECT_EQ(buttonTexts(row), QStringList({"Open", "▶ Play", "Build ROM", "Debug", "Windows", "Delete"}));
            EXPECT_TRUE(labelTexts(row).contains("platformer"));
            EXPECT_EQ(labelTexts(row).size(), 4);
        }
    }
    EXPECT_EQ(GameStudioView::rowButtons(false), QStringList({"Open", "▶ Play", "Windows", "Delete"}));
}

TEST_F(GameViewsTest, GenerateNeedsANameAndAnIdleStore)
{
    EXPECT_FALSE(GameStudioView::canGenerate("", false));
    // Spaces count as a name: the text is not trimmed for this check, and the single space typed
    // below enables the button in the same way.
    EXPECT_TRUE(GameStudioView::canGenerate("   ", false));
    EXPECT_FALSE(GameStudioView::canGenerate("Pac", true));
    auto view = showStudio();
    view->nameField()->clear();
    EXPECT_FALSE(view->generateButton()->isEnabled());
    QTest::keyClicks(view->nameField(), " ");
    EXPECT_TRUE(view->generateButton()->isEnabled());
}

// Creating a Pac-Man game from the page: the store writes it under Games, the list shows
// it and the fields keep their text.
TEST_F(GameViewsTest, GenerateCreatesTheGameAndKeepsTheFields)
{
    auto view = showStudio();
    QTest::mouseClick(view->cards().at(3), Qt::LeftButton);
    view->nameField()->setText("Maze Chase");
    view->genreField()->setText("arcade maze");
    QTest::mouseClick(view->generateButton(), Qt::LeftButton);
    // The list starts empty, so an idle store alone does not end the wait; a row must have
    // appeared too. That keeps the wait from passing before the work has begun.
    ASSERT_TRUE(processEventsUntil([&] { return !store.isWorking() && !view->rows().isEmpty(); },
                                   std::chrono::seconds(30)));
    EXPECT_EQ(view->shownCountText(), "1 game");
    EXPECT_EQ(store.projects().first().engine, "pacman_2d");
    EXPECT_EQ(view->nameField()->text(), "Maze Chase");
    EXPECT_TRUE(view->generateButton()->isEnabled());
}

TEST_F(GameViewsTest, OpenFromThePageResumesTheChatAndKeepsThePage)
{
    const QString game = addGame("Alpha", "web_3d");
    QStringList opened;
    // Path and chat flag go into one string, so a single comparison below checks the path, the
    // flag and that there was exactly one call.
    workspace.onProjectOpened = [&opened](const QString& path, bool newChat) {
        opened << path + (newChat ? " new" : " resume");
    };
    // Set beforehand, so that finding the games panel at the end proves that opening a game did
    // not switch it.
    workspace.setMainPanel(MainPanel::games);
    auto view = showStudio();
    ASSERT_EQ(view->rows().size(), 1);
    view->openGame(store.projects().first());
    EXPECT_EQ(opened, QStringList({game + " resume"}));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::games);
}

TEST_F(GameViewsTest, TheHeaderStatusIsOrange)
{
    auto view = showStudio();
    EXPECT_EQ(view->statusLabel()->color(), StudioTheme::systemOrange());
    const QImage image = view->statusLabel()->grab().toImage();
    // Smoothed glyph edges blend with the background, so one pixel of the exact colour is enough
    // and the search stops there.
    bool orange = false;
    for (int y = 0; y < image.height() && !orange; ++y) {
        for (int x = 0; x < image.width() && !orange; ++x)
            orange = image.pixelColor(x, y).rgb() == StudioTheme::systemOrange().rgb();
    }
    EXPECT_TRUE(orange);
    // The selected card is drawn with the accent outline.
    GameEngineCard* web = view->cards().at(2);
    const QImage card = web->grab().toImage();
    // Samples the middle of the top edge, away from the corners. This is web_3d, which is selected
    // by default.
    EXPECT_EQ(card.pixelColor(card.width() / 2, 0).rgb(), StudioTheme::accent().rgb());
}

TEST_F(GameViewsTest, TheSidebarListsTwelveAndARowClickOpensTheGamePage)
{
    // Thirteen games, one more than the list holds. Numbers are padded to two digits, Game00 to
    // Game12, so order by name equals order by number and the descending list begins with Game12.
    for (int i = 0; i < 13; ++i)
        addGame(QString("Game%1").arg(i, 2, 10, QChar('0')), "web_3d");
    QStringList opened;
    workspace.onProjectOpened = [&opened](const QString& path, bool) { opened << path; };
    GamesSidebarDetail pane(store, workspace);
    pane.resize(260, 600);
    pane.show();
    ASSERT_EQ(pane.rows().size(), 12);
    EXPECT_EQ(pane.statusLabel()->text(), store.status());
    // Descending by folder name.
    EXPECT_EQ(pane.rows().first()->objectName(), games + "/Game12");

    // A plain row click sets the root and switches both panels, but does not report a project as
    // opened; the menu's Open below does.
    QTest::mouseClick(pane.rows().first(), Qt::LeftButton);
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::games);
    ASSERT_TRUE(workspace.rootURL());
    EXPECT_EQ(workspace.rootURL()->toLocalFile(), games + "/Game12");
    EXPECT_TRUE(opened.isEmpty());

    // Created without a parent, so the unique_ptr is its only owner. Project 1 is the second in
    // descending order, Game11.
    std::unique_ptr<QMenu> menu(pane.makeContextMenu(store.projects().at(1), nullptr));
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, QStringList({"Open", "Play", "Show in Files", "Delete"}));
    // Triggers Open directly, without popping the menu up. Unlike the row click, it moves the main
    // panel to the canvas.
    menu->actions().first()->trigger();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    EXPECT_EQ(opened, QStringList({games + "/Game11"}));
}

} // namespace
