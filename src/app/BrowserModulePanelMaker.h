#pragma once

#include "views/workspace/CenterPanelFactory.h"

class BrowserModule;

// The centre column's browser panel, from the browser's library, which its first
// opening loads. When the library cannot be loaded the panel says why instead.
class BrowserModulePanelMaker final : public CenterPanelMaker {
public:
    explicit BrowserModulePanelMaker(BrowserModule& module) : m_module(module) {}

    QWidget* make(const CenterPanelRequest& request, WorkspaceStore& workspace, QWidget* parent) override;

private:
    BrowserModule& m_module;
};
