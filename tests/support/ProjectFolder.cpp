/*
 * Writes a throwaway project to disk for a test; the checks are non-fatal expectations, so after
 * one failure the remaining files are still tried.
 */
#include "support/ProjectFolder.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

QString makeProjectFolder(const QString& folder, const std::map<QString, QByteArray>& files)
{
    EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    for (const auto& [relative, bytes] : files)
        EXPECT_TRUE(writeTestFile(folder + "/" + relative, bytes)) << relative.toStdString();
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(folder);
}
