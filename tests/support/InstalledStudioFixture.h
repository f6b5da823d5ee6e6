#pragma once

#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectDiscovery.h"
#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

// An installed studio under a fresh home: its bundle folder exists, its layout is saved
// (install folder "DUZIVE" in the test's folder, with "Projects" and "Data" below it) and
// project discovery is switched on. The Projects folder itself is left to the test.
class InstalledStudioFixture : public TestHomeFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayout::resetForTesting();
        ProjectDiscovery::discoveryPaused.set(false);
        install = testHome.path("DUZIVE");
        ASSERT_TRUE(QDir().mkpath(install + "/DUZIVE.app"));
        ASSERT_TRUE(DuziveInstallLayout::save(
            {install, install + "/DUZIVE.app", install + "/Projects", install + "/Data", "1.0", 0}));
        projects = install + "/Projects";
        data = install + "/Data";
    }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    QString install;
    QString projects;
    QString data;
};
