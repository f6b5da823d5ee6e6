#pragma once

#include "app/EngineViewParts.h"
#include "support/StudioStoresFixture.h"
#include "views/workspace/AgentCenterView.h"

#include <QCoreApplication>
#include <memory>

// The chat panel's stores on a temporary home and defaults file, and the panel over them.
class ChatPanelTest : public StudioStoresFixture {
protected:
    std::unique_ptr<AgentCenterView> panel;

    AgentCenterView& showPanel(int width = 1100, int height = 760)
    {
        panel = std::make_unique<AgentCenterView>(EngineViewParts::of(engine), workspace, registry, prefs);
        panel->resize(width, height);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }
};
