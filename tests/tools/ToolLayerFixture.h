#pragma once

#include "services/foundation/DuziveInstallLayout.h"
#include "support/TestHome.h"

// A test home whose install layout (and the workspace roots built on it) is read afresh.
class ToolLayerFixture : public TestHomeFixture {
protected:
    ToolLayerFixture() { DuziveInstallLayout::resetForTesting(); }
    ~ToolLayerFixture() override { DuziveInstallLayout::resetForTesting(); }
};
