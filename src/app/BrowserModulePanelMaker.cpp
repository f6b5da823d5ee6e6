/*
 * Builds the browser panel through the loaded library, or a message panel with the reason when
 * loading fails; requests for other panels get null and load nothing.
 */
#include "app/BrowserModulePanelMaker.h"

#include "app/BrowserModule.h"
#include "views/browser/BrowserModuleInterface.h"

QWidget* BrowserModulePanelMaker::make(const CenterPanelRequest& request, WorkspaceStore& workspace,
                                       QWidget* parent)
{
    if (request.panel != MainPanel::browser)
        return nullptr;
    if (const BrowserModuleInterface* seams = m_module.load())
        return seams->panelMaker->make(request, workspace, parent);
    return CenterPanelFactory::messagePanel(BrowserModule::unavailableText(m_module.error()), parent);
}
