#pragma once

#include "services/foundation/DuziveInstallLayout.h"
#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

// A fresh home with no install layout loaded: projects go to the default projects root,
// made empty for the test.
class ProjectsRootFixture : public TestHomeFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayout::resetForTesting();
        root = DuziveInstallLayout::projectsRoot();
        ASSERT_TRUE(QDir().mkpath(root));
    }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    QString root;
};
