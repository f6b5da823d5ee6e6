#pragma once

#include "services/devtools/DevtoolsToolHandlers.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/ToolsAreaHandlers.h"
#include "support/TestHome.h"

// A test home whose install layout (and the workspace roots built on it) is read afresh,
// with the tool handlers of the areas registered as the application registers them.
class ToolLayerFixture : public TestHomeFixture {
protected:
    ToolLayerFixture()
    {
        DuziveInstallLayout::resetForTesting();
        ToolExecutor::registerToolsAreaHandlers(ToolRegistry::shared());
        ToolExecutor::registerDevtoolsToolHandlers(ToolRegistry::shared(), [] { return QStringLiteral("127.0.0.1"); });
    }
    ~ToolLayerFixture() override { DuziveInstallLayout::resetForTesting(); }
};
