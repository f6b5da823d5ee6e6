/*
 * Checks when a route line reaches the diagnostics file, in what form, and that a symbolic link as
 * the target is left alone. The switch is an environment variable and the path a global setting,
 * so the fixture sets and clears both around each test.
 */
#include "services/engine/runs/RouteDiagnostics.h"

#include "engine/EngineFixture.h"

#include "services/ai/RouteLog.h"

#include <QFile>
#include <QRegularExpression>

namespace {

class RouteDiagnosticsTest : public EngineFixture {
protected:
    // `file` is initialised before this body runs, so the path is ready here.
    RouteDiagnosticsTest() { RouteLog::setDiagnosticsPath(file); }
    ~RouteDiagnosticsTest() override
    {
        qunsetenv(RouteLog::kEnvironmentVariable);
        RouteLog::setDiagnosticsPath(QString());
    }
    QString read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    const QString file = home.path("route.log");
};

TEST_F(RouteDiagnosticsTest, WritesOnlyInEndToEndModeAndNeverThroughALink)
{
    qunsetenv(RouteLog::kEnvironmentVariable);
    RouteDiagnostics::e2eDiag("route: chat");
    EXPECT_FALSE(QFile::exists(file));

    // Present but empty still counts.
    qputenv(RouteLog::kEnvironmentVariable, "");
    RouteDiagnostics::e2eDiag("route: directScaffold");
    RouteDiagnostics::e2eDiag("route: agentLoop");
    // Two lines, each closed by a newline, split into three parts with the last one empty. A third
    // line would show that the call made without the variable had written too.
    const QStringList lines = read(file).split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression form(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000\] route: (\w+)$)");
    EXPECT_EQ(form.match(lines[0]).captured(1), "directScaffold");
    EXPECT_EQ(form.match(lines[1]).captured(1), "agentLoop");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(fileMode(file), 0600);

    const QString target = home.path("elsewhere.txt");
    ASSERT_TRUE(writeTestFile(target, "keep"));
    const QString link = home.path("linked.log");
    ASSERT_TRUE(QFile::link(target, link));
    RouteLog::setDiagnosticsPath(link);
    RouteDiagnostics::e2eDiag("route: chat");
    EXPECT_EQ(read(target), "keep");
}

} // namespace
