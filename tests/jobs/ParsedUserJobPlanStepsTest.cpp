#include "services/jobs/ParsedUserJob.h"
#include "support/TestHome.h"

#include <QDir>

namespace {

ParsedUserJob planJob(ParsedUserJob::PrimaryAction action, const QString& targetPath,
                      QList<ParsedUserJob::OnCompleteAction> onComplete = {}, const QString& feature = {})
{
    ParsedUserJob job;
    job.primaryAction = action;
    job.featureDescription = feature;
    job.onComplete = onComplete;
    if (!targetPath.isEmpty())
        job.targetProject = {ParsedUserJob::TargetProject::Kind::currentOpen, targetPath};
    return job;
}

} // namespace

TEST(ParsedUserJobPlanSteps, StepsByActionTargetAndOnComplete)
{
    const TestHome home;
    const QString project = home.path("Projects/Fox");
    QDir().mkpath(project + "/Sources");
    ASSERT_TRUE(writeTestFile(project + "/Sources/ContentView.swift", "struct ContentView {}"));
    using A = ParsedUserJob::PrimaryAction;
    using On = ParsedUserJob::OnCompleteAction;

    struct Case {
        ParsedUserJob job;
        QStringList steps;
    };
    const Case cases[] = {
        // A fix without a folder plans no build: the run's plan check then asks for the edit only.
        {planJob(A::fix, {}), {"Read ContentView.swift (if present)", "edit_file — apply the requested change",
                              "open project"}},
        {planJob(A::addFeature, project, {On::openCanvas, On::launchApp}, "dark mode"),
         {"Read ContentView.swift (if present)", "edit_file — dark mode", "build_project apple_app at " + project,
          "launch_mac_app — run the built .app (not just Xcode)", "Open edited file in Code Canvas"}},
        {planJob(A::build, project, {On::xcodeRun, On::openXcode}), {"build_project on Fox", "open_xcode", "xcode_run"}},
        {planJob(A::scaffold, {}), {"scaffold_project apple_app", "build_project", "open project folder"}},
        {planJob(A::question, project), {"Analyze request", "Run the minimum tools needed", "Report result to user"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.job.planSteps(), c.steps) << c.steps.join(" | ").toStdString();
}
