#pragma once

#include "support/InstalledStudioFixture.h"
#include "support/PlanJson.h"

#include <QDir>
#include <gtest/gtest.h>

// An installed studio under a fresh home: its Projects folder is where new projects go
// and where projects are looked for by name. Expected plans are written as JSON with
// "$HOME" and "$PROJECTS" standing for those folders.
class LocalPlannerFixture : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(projects));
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
};
