#pragma once

#include "models/MainPanel.h"
#include "models/SidebarPanel.h"

class QWidget;
class WorkspaceStore;

// The media and game studios' pages for the centre column and their sidebar details.
// Their views sit beside this area and use its context actions, so the application
// registers the maker in the ServiceRegistry with the studios' stores; main thread.
class StudioPanelMaker {
public:
    virtual ~StudioPanelMaker() = default;
    // The studio page of `panel`, or null when it is no studio panel.
    virtual QWidget* makeCenterPanel(MainPanel panel, WorkspaceStore& workspace, QWidget* parent) = 0;
    // The sidebar detail of `panel`, or null when it is no studio panel.
    virtual QWidget* makeSidebarDetail(SidebarPanel panel, WorkspaceStore& workspace, QWidget* parent) = 0;
};
