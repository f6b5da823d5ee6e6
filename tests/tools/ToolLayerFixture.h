#pragma once

#include "services/foundation/DuziveInstallLayout.h"
#include "support/DeclaredTools.h"
#include "support/TestHome.h"

// A test home whose install layout (and the workspace roots built on it) is read afresh,
// with every area's tools declared as the application declares them.
class ToolLayerFixture : public TestHomeFixture {
protected:
    ToolLayerFixture()
    {
        DuziveInstallLayout::resetForTesting();
        declareAllTools();
    }
    ~ToolLayerFixture() override { DuziveInstallLayout::resetForTesting(); }
};
