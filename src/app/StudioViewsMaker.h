#pragma once

#include "views/workspace/StudioPanelMaker.h"

#include <functional>

class GameStore;
class MediaStore;

// Builds the studio pages and sidebar details over the application's one media store
// and one game store, which it asks for when a view is first made (they are created on
// first use).
class StudioViewsMaker final : public StudioPanelMaker {
public:
    StudioViewsMaker(std::function<MediaStore&()> media, std::function<GameStore&()> games);

    QWidget* makeCenterPanel(MainPanel panel, WorkspaceStore& workspace, QWidget* parent) override;
    QWidget* makeSidebarDetail(SidebarPanel panel, WorkspaceStore& workspace, QWidget* parent) override;

private:
    std::function<MediaStore&()> m_media;
    std::function<GameStore&()> m_games;
};
