/*
 * Checks the calculator and the Mars transfer report, both directly and through the tools that
 * expose them. An expression is first stripped of characters that are not allowed, and what
 * remains goes to an interpreter whose answer or error comes back as text. The report is built
 * from a launch year, and the plan tools also save it as a text file under the home folder. The
 * year falls back to the current one, so that part runs with a clock set by the test.
 */
#include "tools/ToolLayerFixture.h"

#include "services/science/ScienceCalculator.h"
#include "services/tools/ToolDispatcher.h"
#include "support/TestClock.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class ScienceCalculatorTest : public ToolLayerFixture {
protected:
    // Calls a tool by name, as a caller with JSON arguments would. Text that is not a JSON object
    // becomes an empty argument map.
    static QString run(const QString& name, const char* json)
    {
        return ToolExecutor::run(name, QJsonDocument::fromJson(json).object().toVariantMap(), std::nullopt);
    }
};

TEST_F(ScienceCalculatorTest, EvaluatesOnlyArithmetic)
{
    // The operators have the interpreter's meaning: ** is the power, while ^ is a bitwise
    // exclusive or, so 2^3 is binary 10 ^ 11 = 01, which is 1. An exponent makes the number a
    // float, hence 1001.0. A lone "e" is the constant, but "abc" loses all its letters and nothing
    // is left to evaluate.
    const std::pair<const char*, const char*> cases[] = {
        {"2+2", "4"},
        {"7/2", "3.5"},
        {"2**10", "1024"},
        {"2^3", "1"},
        {"e", "2.718281828459045"},
        {"1e3 + 1", "1001.0"},
        {"abc", "Error: empty expression"},
        // The name is stripped, leaving "2*" to fail.
        {"2*pi", "Error: invalid syntax"},
        {"1/0", "Error: division by zero"},
        // Quotes, names and calls never reach the interpreter.
        {"__import__('os').system('echo hacked')", "Error: invalid syntax"},
    };
    for (const auto& [expression, expected] : cases) {
        const ToolResult computed = ScienceCalculator::compute(QString::fromUtf8(expression));
        const QString result = computed.text.trimmed();
        // Only the start is compared, because the interpreter may add details after its error
        // message.
        EXPECT_TRUE(result.startsWith(QString::fromUtf8(expected))) << expression << " -> " << qPrintable(result);
        // Only an answer is a success; every refused or failed expression is a failed call.
        EXPECT_EQ(computed.ok, !QByteArray(expected).startsWith("Error")) << expression;
        EXPECT_FALSE(result.contains(QStringLiteral("hacked")));
    }
    // Cleaned down to one space: evaluated, and the interpreter's error is printed.
    const QString spaceOnly = ScienceCalculator::compute(QStringLiteral("abc xyz")).text;
    EXPECT_TRUE(spaceOnly.startsWith(QStringLiteral("Error: "))) << qPrintable(spaceOnly);
}

TEST_F(ScienceCalculatorTest, ToolReadsExpressionElseQuery)
{
    // An empty expression counts as missing, so the query is used.
    EXPECT_EQ(run(QStringLiteral("compute"), R"({"expression": "", "query": "6*7"})").trimmed(), QStringLiteral("42"));
    EXPECT_EQ(run(QStringLiteral("calculate"), R"({"query": "1+1"})").trimmed(), QStringLiteral("2"));
    // Compared without trimming: this message has to come back with nothing around it.
    EXPECT_EQ(run(QStringLiteral("compute"), R"({})"), QStringLiteral("Error: empty expression"));
}

TEST_F(ScienceCalculatorTest, LaunchWindowsFromTheFixedListThenEstimated)
{
    using ScienceCalculator::upcomingWindows;
    // Windows from the fixed list come first, leaving out those before the asked year, and
    // estimates fill up the rest of the count.
    EXPECT_EQ(upcomingWindows(2024, 780, 5),
              (QStringList{"Oct\u2013Dec 2024", "Sep\u2013Dec 2026", "Oct\u2013Dec 2028", "Aug\u2013Oct 2031",
                           "Sep\u2013Dec 2026 (estimated)"}));
    EXPECT_EQ(upcomingWindows(2025, 780, 5),
              (QStringList{"Sep\u2013Dec 2026", "Oct\u2013Dec 2028", "Aug\u2013Oct 2031", "Sep\u2013Dec 2027 (estimated)",
                           "Sep\u2013Dec 2029 (estimated)"}));
    // After the last fixed window only estimates are left. They count from the asked year in steps
    // of two: 2042, 2044 and so on to 2050.
    EXPECT_EQ(upcomingWindows(2040, 780, 5),
              (QStringList{"Sep\u2013Dec 2042 (estimated)", "Sep\u2013Dec 2044 (estimated)", "Sep\u2013Dec 2046 (estimated)",
                           "Sep\u2013Dec 2048 (estimated)", "Sep\u2013Dec 2050 (estimated)"}));
    // The list stops at the requested count, so no estimate is added.
    EXPECT_EQ(upcomingWindows(2020, 780, 2), (QStringList{"Oct\u2013Dec 2024", "Sep\u2013Dec 2026"}));
}

TEST_F(ScienceCalculatorTest, ReportHasTheFixedFigures)
{
    const QStringList lines = ScienceCalculator::marsTransferReport(2031).split(QLatin1Char('\n'));
    // Must stop the test on a mismatch, since the lines below are read by index.
    ASSERT_EQ(lines.size(), 39);
    EXPECT_EQ(lines[0], QStringLiteral("MARS ROVER / LANDING MISSION \u2014 TRANSFER CALCULATION"));
    // As long as the title above it, which has 51 characters.
    EXPECT_EQ(lines[1], QString(51, QLatin1Char('=')));
    EXPECT_EQ(lines[6], QStringLiteral("Earth orbit: 1.0 AU (149597870 km)"));
    // 1.524 times the Earth figure: 1.524 × 149597870 is 227987154 when rounded.
    EXPECT_EQ(lines[7], QStringLiteral("Mars orbit:  1.524 AU (227987154 km)"));
    EXPECT_EQ(lines[8], QStringLiteral("Synodic period (launch windows): ~780 days (~26 months)"));
    EXPECT_EQ(lines[12], QStringLiteral("Semi-major axis: 188792513 km"));
    EXPECT_EQ(lines[13], QStringLiteral("Transfer time: 517.8 days (~17.0 months)"));
    EXPECT_EQ(lines[20], QStringLiteral("  1. Aug\u2013Oct 2031"));
    // 2031 has one fixed window left, so entries 2 to 5 are estimates for 2033, 2035, 2037 and
    // 2039.
    EXPECT_EQ(lines[24], QStringLiteral("  5. Sep\u2013Dec 2039 (estimated)"));
    EXPECT_EQ(lines[26], QStringLiteral("SAMPLE TIMELINE (launch year 2031)"));
    EXPECT_EQ(lines[27], QString(43, QLatin1Char('-')));
    EXPECT_EQ(lines[31], QStringLiteral("T+258d : Mid-course navigation check"));
    EXPECT_EQ(lines[32], QStringLiteral("T+517d : Mars arrival, orbit insertion"));
    EXPECT_EQ(lines[33], QStringLiteral("T+547d : EDL (Entry, Descent, Landing) \u2014 \"7 minutes of terror\""));
    EXPECT_EQ(lines[34], QStringLiteral("T+562d : Surface ops begin"));
    EXPECT_EQ(lines[38], QStringLiteral("with JPL Horizons or GMAT for flight-ready trajectories."));
}

TEST_F(ScienceCalculatorTest, PlanIsSavedInTheProjectsFolder)
{
    const QString path = testHome.home() + QStringLiteral("/DUZIVE/Projects/mars-mission-2040.txt");
    const QString answer = run(QStringLiteral("mars_mission_plan"), R"({"year": 2040})");
    EXPECT_TRUE(answer.startsWith(QStringLiteral("\u2705 Mars mission plan saved \u2192 ") + path + QStringLiteral("\n\n")))
        << qPrintable(answer);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), ScienceCalculator::marsTransferReport(2040));

    // No year, a zero year or one that is not a number: the current year.
    TestClock::Scope clock;
    // Fixes the current year, so the default file name is known whenever the test runs.
    clock.clock().setNow(QDateTime(QDate(2033, 6, 1), QTime(12, 0), Qt::UTC));
    for (const char* json : {R"({})", R"({"year": 0})", R"({"year": "soon"})"}) {
        const QString plan = run(QStringLiteral("compute_mars_transfer"), json);
        EXPECT_TRUE(plan.contains(QStringLiteral("mars-mission-2033.txt\n\n"))) << json;
    }
}

} // namespace
