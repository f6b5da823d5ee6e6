#pragma once

#include "platform/UserDefaults.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/TestHome.h"
#include "views/workspace/AgentCenterView.h"

#include <QCoreApplication>
#include <memory>

// The chat panel's stores on a temporary home and defaults file, and the panel over them.
class ChatPanelTest : public TestHomeFixture {
protected:
    UserDefaults& defaults = UserDefaults::standard();
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    ModelRegistry registry;
    AgentEngine engine;
    std::unique_ptr<AgentCenterView> panel;

    AgentCenterView& showPanel(int width = 1100, int height = 760)
    {
        panel = std::make_unique<AgentCenterView>(engine, workspace, registry, prefs);
        panel->resize(width, height);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }

    // What a later launch would read.
    std::unique_ptr<UserDefaults> storedDefaults()
    {
        defaults.flush();
        return std::make_unique<UserDefaults>(defaults.filePath());
    }
};
