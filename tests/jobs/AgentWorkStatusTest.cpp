#include "services/jobs/AgentWorkStatus.h"
#include "services/jobs/JobProgress.h"
#include "services/jobs/JobProgressSnapshot.h"
#include "services/jobs/ParsedUserJob.h"

#include <gtest/gtest.h>

namespace {

struct SubStatusCase {
    const char* phase;
    const char* detail;
    std::optional<const char*> project;
    int attempt;
    const char* expected;
};

TEST(AgentWorkStatusTest, SubStatusTakesTheFirstRuleThatApplies)
{
    const SubStatusCase cases[] = {
        {"Parsing request", "", std::nullopt, 0, "Planning next moves…"},
        {"Reading", "/p/App/Sources/ContentView.swift", std::nullopt, 0, "Reading ContentView.swift"},
        {"Reading", "project", std::nullopt, 0, "Reading project files"},
        {"Tools", "now reading things", std::nullopt, 0, "Reading project files"},
        {"Writing", "/a/Main.swift", std::nullopt, 0, "Editing Main.swift"},
        {"Scaffold", "", std::nullopt, 0, "Scaffolding project"},
        {"Signing", "", std::nullopt, 0, "Fixing signing team"},
        {"Build", "", "MYAPP", 2, "Building Myapp in Xcode (attempt 2/3)"},
        {"Compiling", "Notes", std::nullopt, 0, "Building Notes in Xcode"},
        {"Build", "", std::nullopt, 5, "Building DUZIVE in Xcode (attempt 5/3)"},
        {"Run", "", std::nullopt, 0, "Running app in Xcode"},
        {"Worker run", "", std::nullopt, 0, "Building Xcode project…"},
        {"Open worker", "", std::nullopt, 0, "Building Xcode project…"},
        {"Launch", "", "Notes", 0, "Launching Notes.app"},
        {"Test", "", std::nullopt, 0, "Running tests in Xcode"},
        {"Generating image", "", std::nullopt, 0, "Generating image"},
        {"Deploy", "/x/View.swift", std::nullopt, 0, "Exploring View.swift"},
        {"Deploy", "to the server", std::nullopt, 0, "to the server"},
        {"Deploy", "", std::nullopt, 0, "Deploy…"},
        {"", "", std::nullopt, 0, "Planning next moves…"},
    };
    for (const SubStatusCase& c : cases) {
        SCOPED_TRACE(c.phase);
        const std::optional<QString> project =
            c.project ? std::optional<QString>(QString::fromUtf8(*c.project)) : std::nullopt;
        EXPECT_EQ(AgentWorkStatus::subStatus(QString::fromUtf8(c.phase), QString::fromUtf8(c.detail), project,
                                             c.attempt),
                  QString::fromUtf8(c.expected));
    }
}

TEST(AgentWorkStatusTest, DisplayProjectNameRules)
{
    const std::pair<std::optional<const char*>, const char*> cases[] = {
        {std::nullopt, "DUZIVE"},        {"", "DUZIVE"},
        {" Home ", "DUZIVE"},            {"open project", "DUZIVE"},
        {"my-voicerecorder-2", "VoiceRecorder"}, {"duzive", "DUZIVE"},
        {"MYAPP", "Myapp"},              {"ABC", "ABC"},
        {"NotesApp", "NotesApp"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name.value_or("(none)"));
        const std::optional<QString> given = name ? std::optional<QString>(QString::fromUtf8(*name)) : std::nullopt;
        EXPECT_EQ(ParsedUserJob::displayProjectName(given), QString::fromUtf8(expected));
    }
    ParsedUserJob job;
    EXPECT_EQ(job.workerProjectTitle(), QStringLiteral("DUZIVE"));
    job.targetProject = {ParsedUserJob::TargetProject::Kind::path, QStringLiteral("/work/NOTES")};
    EXPECT_EQ(job.workerProjectTitle(), QStringLiteral("Notes"));
}

TEST(AgentWorkStatusTest, PercentTextAndToolLabels)
{
    const std::pair<double, const char*> percents[] = {{0.004, "0%"}, {0.125, "13%"}, {0.999, "100%"}, {1, "100%"}};
    for (const auto& [fraction, text] : percents) {
        JobProgressSnapshot snapshot;
        snapshot.fraction = fraction;
        EXPECT_EQ(snapshot.percentText(), QString::fromUtf8(text));
    }
    EXPECT_EQ(JobProgress::toolLabel(QStringLiteral("open_item")), QStringLiteral("Opening in Xcode"));
    EXPECT_EQ(JobProgress::toolLabel(QStringLiteral("deploy_to_cloud")), QStringLiteral("Deploy To Cloud"));
    EXPECT_EQ(JobProgress::toolLabel(QStringLiteral("GIT_status")), QStringLiteral("Git Status"));
}

} // namespace
