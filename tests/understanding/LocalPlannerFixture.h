#pragma once

#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectDiscovery.h"
#include "support/PlanJson.h"
#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

// An installed studio under a fresh home: its Projects folder is where new projects go
// and where projects are looked for by name. Expected plans are written as JSON with
// "$HOME" and "$PROJECTS" standing for those folders.
class LocalPlannerFixture : public TestHomeFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayout::resetForTesting();
        ProjectDiscovery::discoveryPaused.set(false);
        const QString install = testHome.path("DUZIVE");
        ASSERT_TRUE(QDir().mkpath(install + "/DUZIVE.app"));
        ASSERT_TRUE(DuziveInstallLayout::save(
            {install, install + "/DUZIVE.app", install + "/Projects", install + "/Data", "1.0", 0}));
        projects = install + "/Projects";
        ASSERT_TRUE(QDir().mkpath(projects));
    }
    void TearDown() override
    {
        DuziveInstallLayout::resetForTesting();
    }

    std::string expected(const QString& json) const
    {
        return normalisedJson(json, {{"PROJECTS", projects}, {"HOME", testHome.home()}}).toStdString();
    }
    static std::string json(const std::optional<LocalIntentRouter::Plan>& plan) { return planJson(plan).toStdString(); }
    QString here(QString path) const
    {
        return path.replace("$PROJECTS", projects).replace("$HOME", testHome.home());
    }

    QString projects;
};
