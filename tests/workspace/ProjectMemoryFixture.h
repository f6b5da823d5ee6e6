#pragma once

#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

// A project folder under a fresh home, for the tests of a project's memory.
class ProjectMemoryFixture : public ::testing::Test {
protected:
    TestHome home;
    QString root;

    void SetUp() override
    {
        root = home.path(QStringLiteral("Projects/Storefront"));
        ASSERT_TRUE(QDir().mkpath(root));
    }
};
