#pragma once

#include "platform/UserDefaults.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/TestHome.h"

#include <memory>

// The stores the window's views read (preferences, workspace, models, engine) on a
// temporary home and defaults file.
class StudioStoresFixture : public TestHomeFixture {
protected:
    UserDefaults& defaults = UserDefaults::standard();
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    ModelRegistry registry;
    AgentEngine engine;

    // What a later launch would read.
    std::unique_ptr<UserDefaults> storedDefaults()
    {
        defaults.flush();
        return std::make_unique<UserDefaults>(defaults.filePath());
    }
};
