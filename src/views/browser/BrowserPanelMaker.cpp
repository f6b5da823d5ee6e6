/*
 * Builds the browser view for a browser panel request and answers null for any other panel.
 */
#include "views/browser/BrowserPanelMaker.h"

#include "views/browser/BrowserView.h"

QWidget* BrowserPanelMaker::make(const CenterPanelRequest& request, WorkspaceStore& workspace, QWidget* parent)
{
    if (request.panel != MainPanel::browser)
        return nullptr;
    return new BrowserView(&workspace, parent);
}
