/*
 * Asks the centre panel factory and the sidebar for their media and games views and checks by
 * dynamic_cast which concrete class comes back. The test hands neither of them the maker or a
 * store, so the studio views have to come by way of the service that the fixture holds while a
 * test runs.
 */
#include "app/EngineViewParts.h"
#include "app/StudioViewsMaker.h"
#include "services/games/GameStore.h"
#include "services/media/MediaStore.h"
#include "support/ScopedService.h"
#include "support/StudioStoresFixture.h"
#include "views/games/GameStudioView.h"
#include "views/games/GamesSidebarDetail.h"
#include "views/media/MediaSidebarDetail.h"
#include "views/media/MediaStudioView.h"
#include "views/workspace/CenterPanelFactory.h"
#include "views/workspace/DerozuSidebarView.h"

#include <gtest/gtest.h>

namespace {

// The studios reach the window through the maker the application registers: the centre
// column's media and games panels and the sidebar's two details are the studio views over
// the application's one store of each.
class StudioViewsMakerTest : public StudioStoresFixture {
protected:
    MediaStore media;
    GameStore games;
    // Declared after the two stores because its lambdas return references to them: members are
    // destroyed in reverse order, so the maker's holder goes before the stores do.
    ScopedService<StudioPanelMaker> maker{std::make_shared<StudioViewsMaker>(
        [this]() -> MediaStore& { return media; }, [this]() -> GameStore& { return games; })};
};

TEST_F(StudioViewsMakerTest, TheCentreAndTheSidebarShowTheStudioViews)
{
    CenterPanelFactory factory;
    // The pages get no parent widget, so the unique_ptr is their owner and deletes them at the end
    // of the test, before the fixture's stores.
    std::unique_ptr<QWidget> mediaPage(factory.create({.panel = MainPanel::media, .welcome = false, .vaultProjectRoot = {}}, workspace, EngineViewParts::of(engine), nullptr));
    std::unique_ptr<QWidget> gamePage(factory.create({.panel = MainPanel::games, .welcome = false, .vaultProjectRoot = {}}, workspace, EngineViewParts::of(engine), nullptr));
    EXPECT_TRUE(dynamic_cast<MediaStudioView*>(mediaPage.get()));
    EXPECT_TRUE(dynamic_cast<GameStudioView*>(gamePage.get()));
    // Counter-check: a panel that is not a studio must not come back as the media view.
    std::unique_ptr<QWidget> editor(factory.create({.panel = MainPanel::editor, .welcome = true, .vaultProjectRoot = {}}, workspace, EngineViewParts::of(engine), nullptr));
    EXPECT_FALSE(dynamic_cast<MediaStudioView*>(editor.get()));

    DerozuSidebarView sidebar(workspace, engine.live(), engine.sessions(), prefs);
    // One selection has two effects, checked in turn: the sidebar swaps its detail and the
    // workspace's main panel follows.
    workspace.selectPanel(SidebarPanel::media);
    EXPECT_TRUE(dynamic_cast<MediaSidebarDetail*>(sidebar.detail()));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::media);
    workspace.selectPanel(SidebarPanel::games);
    EXPECT_TRUE(dynamic_cast<GamesSidebarDetail*>(sidebar.detail()));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::games);
}

} // namespace
