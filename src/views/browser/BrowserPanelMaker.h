#pragma once

#include "views/workspace/CenterPanelFactory.h"

// The centre column's browser panel, built in the browser's own library.
class BrowserPanelMaker final : public CenterPanelMaker {
public:
    QWidget* make(const CenterPanelRequest& request, WorkspaceStore& workspace, QWidget* parent) override;
};
