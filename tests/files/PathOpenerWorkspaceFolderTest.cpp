/*
 * Checks which folder PathOpener::workspaceFolder picks for a folder, an Xcode bundle, a file and
 * a missing path.
 */
#include "services/files/PathOpener.h"

#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(PathOpenerWorkspaceFolder, FoldersOpenThemselvesAndEverythingElseItsParent)
{
    TestHome home;
    const QString project = home.path(QStringLiteral("Alpha"));
    const QString bundle = home.path(QStringLiteral("Alpha/Alpha.xcodeproj"));
    const QString file = home.path(QStringLiteral("Alpha/main.swift"));
    ASSERT_TRUE(QDir().mkpath(bundle));
    ASSERT_TRUE(writeTestFile(file, "print(1)\n"));

    EXPECT_EQ(PathOpener::workspaceFolder(project), project);
    // The bundle is a directory on disk, yet it counts as an item, so its parent is returned.
    EXPECT_EQ(PathOpener::workspaceFolder(bundle), project);
    EXPECT_EQ(PathOpener::workspaceFolder(file), project);
    // The parent is given even when nothing exists at the path.
    EXPECT_EQ(PathOpener::workspaceFolder(home.path(QStringLiteral("Alpha/missing"))), project);
}

} // namespace
