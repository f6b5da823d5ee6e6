#include "app/StudioViewsMaker.h"

#include "views/games/GameStudioView.h"
#include "views/games/GamesSidebarDetail.h"
#include "views/media/MediaSidebarDetail.h"
#include "views/media/MediaStudioView.h"

StudioViewsMaker::StudioViewsMaker(std::function<MediaStore&()> media, std::function<GameStore&()> games)
    : m_media(std::move(media)), m_games(std::move(games))
{
}

QWidget* StudioViewsMaker::makeCenterPanel(MainPanel panel, WorkspaceStore& workspace, QWidget* parent)
{
    if (panel == MainPanel::media)
        return new MediaStudioView(m_media(), parent);
    if (panel == MainPanel::games)
        return new GameStudioView(m_games(), workspace, parent);
    return nullptr;
}

QWidget* StudioViewsMaker::makeSidebarDetail(SidebarPanel panel, WorkspaceStore& workspace, QWidget* parent)
{
    if (panel == SidebarPanel::media)
        return new MediaSidebarDetail(m_media(), workspace, parent);
    if (panel == SidebarPanel::games)
        return new GamesSidebarDetail(m_games(), workspace, parent);
    return nullptr;
}
