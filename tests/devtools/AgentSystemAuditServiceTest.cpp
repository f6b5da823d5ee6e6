/*
 * Runs the audit once on a missing folder and once on a real one, and checks that the Markdown
 * table, the next steps and the two callbacks tell the same story.
 */
#include "services/devtools/AgentSystemAuditService.h"

#include "support/TestHome.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(AgentSystemAuditService, ReportsEveryCheckAndSumsThemUpAsATable)
{
    TestHome home;
    const QString project = home.path(QStringLiteral("Alpha"));
    ASSERT_TRUE(QDir().mkpath(project));

    QStringList feed;
    QStringList thoughts;
    const QString report = AgentSystemAuditService::run(
        home.path(QStringLiteral("Missing")),
        [&feed](LiveActivityFeedKind kind, const QString& title, const QString&) {
            feed.append(toRaw(kind) + QLatin1Char(':') + title);
        },
        [&thoughts](const QString& text) { thoughts.append(text); });

    EXPECT_TRUE(report.startsWith(QStringLiteral("| Feature | Status | Detail |\n|---|---|---|\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("| Project folder | ❌ |")));
    EXPECT_TRUE(report.contains(QStringLiteral("**Next steps**\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("- Project folder: Open an existing project folder.")));
    EXPECT_TRUE(feed.contains(QStringLiteral("failure:Project folder")));
    EXPECT_EQ(feed.size(), thoughts.size());
    // Counts the check rows only: the header has no line break before it, and the separator has no
    // space after its bar. Each row must match one feed entry.
    EXPECT_EQ(feed.size(), report.count(QStringLiteral("\n| ")));

    // Empty callbacks are allowed; the report is then the only result.
    const QString withProject = AgentSystemAuditService::run(project, {}, {});
    EXPECT_TRUE(withProject.contains(QStringLiteral("| Project folder | ✅ | ") + project));
}

} // namespace
