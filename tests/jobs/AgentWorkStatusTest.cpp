/*
 * Checks the short texts that tell a user what a job is doing. One table drives subStatus from a
 * phase, a detail, a project and an attempt; another drives subStatusForTool from a tool call with
 * its arguments, project root, job and last error. Both lean on the rules that turn a raw project
 * name into a display name, which have their own table. The fixture supplies the declared tools,
 * and names that no tool declares fall back to a label made from the name itself.
 */
#include "services/jobs/AgentWorkStatus.h"
#include "services/jobs/JobProgress.h"
#include "services/jobs/JobProgressSnapshot.h"
#include "services/jobs/ParsedUserJob.h"
#include "support/DeclaredTools.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The tools declare their own progress labels and live status.
class AgentWorkStatusTest : public DeclaredToolsTest {};

// A missing project is kept apart from an empty one by the optional. Attempt 0 means that no
// attempt is shown.
struct SubStatusCase {
    const char* phase;
    const char* detail;
    std::optional<const char*> project;
    int attempt;
    const char* expected;
};

TEST_F(AgentWorkStatusTest, SubStatusTakesTheFirstRuleThatApplies)
{
    // The order of the rules shows where several could apply. "Worker run" gives the worker text
    // and not the one for "Run", and "Tools" is read as reading because of its detail. When no
    // rule knows the phase, a path in the detail gives its file name, other detail is shown as it
    // is, and without detail the phase gets an ellipsis. The attempt is not capped, hence "5/3".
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

// Missing, empty and placeholder names such as " Home " give the default name. A name all in
// capitals is changed to a single leading capital when it has five letters, as MYAPP or NOTES, but
// ABC with three stays as it is. Mixed case such as NotesApp is left alone.
TEST_F(AgentWorkStatusTest, DisplayProjectNameRules)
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
    // For a path target the title comes from the last path component, NOTES, which then goes
    // through the same display rules.
    job.targetProject = {ParsedUserJob::TargetProject::Kind::path, QStringLiteral("/work/NOTES")};
    EXPECT_EQ(job.workerProjectTitle(), QStringLiteral("Notes"));
}

TEST_F(AgentWorkStatusTest, ToolStatusNamesTheFileOrProject)
{
    ParsedUserJob notesJob;
    notesJob.targetProject = {ParsedUserJob::TargetProject::Kind::path, QStringLiteral("/work/Notes")};
    // Longer than the cut on purpose: 72 of the 200 characters are kept, after a lead-in of 20, so
    // the status is 92 characters long.
    const QString longError = QStringLiteral("e").repeated(200);
    struct Case {
        const char* name;
        QJsonObject args;
        std::optional<const char*> root;
        bool withJob;
        int attempt;
        std::optional<QString> error;
        QString expected;
    };
    // The job's project wins over both the root and the path argument, as the second build_project
    // case shows with Notes over MYAPP and Other. A terminal command counts as a build when it
    // contains xcodebuild in any letter case. For the build log, an error that is present but
    // empty gives the same kind of text as having nothing to fix, so "Diagnosing" appears and not
    // "Fixing".
    const Case cases[] = {
        {"read_file", {{"path", "/srv/App/Main.swift"}}, std::nullopt, false, 0, std::nullopt, "Reading Main.swift"},
        {"read_file", {}, std::nullopt, false, 0, std::nullopt, "Reading file"},
        {"edit_file", {{"path", "/a/InputLevelView.swift"}}, std::nullopt, false, 0, std::nullopt, "Adding volume bar"},
        {"write_file", {{"path", "/a/b.txt"}}, std::nullopt, false, 0, std::nullopt, "Writing b.txt"},
        {"build_project", {}, "/work/MYAPP", false, 2, std::nullopt, "Building Myapp in Xcode (attempt 2/3)"},
        {"build_project", {{"path", "/work/Other"}}, "/work/MYAPP", true, 0, std::nullopt, "Building Notes in Xcode"},
        {"launch_mac_app", {}, std::nullopt, false, 0, std::nullopt, "Launching DUZIVE.app"},
        {"open_xcode", {}, "/work/Notes", false, 0, std::nullopt, "Opening Notes in Xcode"},
        {"search_files", {{"path", "/work/Tool"}}, std::nullopt, false, 0, std::nullopt, "Searching Tool"},
        {"run_terminal", {{"command", "cd app && XcodeBuild -scheme X"}}, "/work/Notes", false, 1, std::nullopt,
         "Building Notes in Xcode (attempt 1/3)"},
        {"ssh_run", {{"command", "uptime"}}, std::nullopt, false, 0, std::nullopt, "Running command"},
        {"xcode_parse_build_log", {}, std::nullopt, false, 0, QString(), "Diagnosing build log"},
        {"xcode_parse_build_log", {}, std::nullopt, false, 0, longError,
         "Fixing build error: " + longError.left(72)},
        {"deploy_to_cloud", {}, std::nullopt, false, 0, std::nullopt, "Deploy To Cloud"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> root = c.root ? std::optional<QString>(QString::fromUtf8(*c.root)) : std::nullopt;
        const std::optional<ParsedUserJob> job = c.withJob ? std::optional<ParsedUserJob>(notesJob) : std::nullopt;
        EXPECT_EQ(AgentWorkStatus::subStatusForTool(QString::fromUtf8(c.name), c.args, root, job, c.attempt, c.error),
                  c.expected);
    }
}

TEST_F(AgentWorkStatusTest, PercentTextAndToolLabels)
{
    // Percentages are rounded to the nearest whole number, with halves going up: 0.125 is 12.5 and
    // shows 13%. So 0.999 already reads 100% before the job is complete.
    const std::pair<double, const char*> percents[] = {{0.004, "0%"}, {0.125, "13%"}, {0.999, "100%"}, {1, "100%"}};
    for (const auto& [fraction, text] : percents) {
        JobProgressSnapshot snapshot;
        snapshot.fraction = fraction;
        EXPECT_EQ(snapshot.percentText(), QString::fromUtf8(text));
    }
    // A declared tool supplies its own label. Other names are split at the underscores, and each
    // word gets one capital with the rest in lower case, so GIT becomes Git.
    EXPECT_EQ(JobProgress::toolLabel(QStringLiteral("open_item")), QStringLiteral("Opening"));
    EXPECT_EQ(JobProgress::toolLabel(QStringLiteral("deploy_to_cloud")), QStringLiteral("Deploy To Cloud"));
    EXPECT_EQ(JobProgress::toolLabel(QStringLiteral("GIT_status")), QStringLiteral("Git Status"));
}

} // namespace
