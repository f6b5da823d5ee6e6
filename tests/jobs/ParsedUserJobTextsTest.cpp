#include "services/jobs/ParsedUserJob.h"

#include <gtest/gtest.h>

namespace {

using Action = ParsedUserJob::PrimaryAction;
using On = ParsedUserJob::OnCompleteAction;
using Target = ParsedUserJob::TargetProject;

ParsedUserJob textJob(Action action, const QString& feature, Target target = {}, QList<On> onComplete = {})
{
    ParsedUserJob job;
    job.rawPrompt = feature;
    job.primaryAction = action;
    job.featureDescription = feature;
    job.targetProject = target;
    job.onComplete = onComplete;
    return job;
}

TEST(ParsedUserJobTexts, WorkerRowOfAJobWithoutAProject)
{
    const ParsedUserJob job = textJob(Action::addFeature, QStringLiteral("add a dark mode toggle"));
    EXPECT_EQ(job.workerProjectTitle(), QStringLiteral("DUZIVE"));
    EXPECT_EQ(job.workerActionSummary(), QStringLiteral("Add a dark mode toggle"));
    EXPECT_EQ(job.workerDisplayTitle(), QStringLiteral("Add a dark mode toggle"));
    EXPECT_EQ(job.initialWorkerSubStatus(), QStringLiteral("Planning next moves…"));
    EXPECT_EQ(job.situationText(), QStringLiteral("User wants Add a dark mode toggle."));
}

TEST(ParsedUserJobTexts, WorkerRowOfAJobInANamedProject)
{
    const ParsedUserJob job = textJob(Action::build, QString(), {Target::Kind::currentOpen, QStringLiteral("/p/Notes")},
                                      {On::launchApp, On::xcodeRun});
    EXPECT_EQ(job.workerDisplayTitle(), QStringLiteral("Notes · Build project"));
    EXPECT_EQ(job.initialWorkerSubStatus(), QStringLiteral("Building Notes in Xcode"));
    EXPECT_EQ(job.understandingText(),
              QStringLiteral("Primary: build/compile the open project.\nTarget project: /p/Notes\n"
                             "When finished: launch app when done, run in Xcode (Product → Run)."));
    EXPECT_EQ(textJob(Action::scaffold, QString(), {Target::Kind::path, QStringLiteral("/p/Notes")}).initialWorkerSubStatus(),
              QStringLiteral("Scaffolding Notes"));
    EXPECT_EQ(textJob(Action::fix, QStringLiteral("crash"), {Target::Kind::path, QStringLiteral("/p/Notes")}).situationText(),
              QStringLiteral("User wants Crash in the **current** Notes project (not a new scaffold)."));
}

TEST(ParsedUserJobTexts, ActionSummaryFallsBackPast48Characters)
{
    // Counted in characters: 48 emoji are 96 UTF-16 units.
    const QString fits = QStringLiteral("😀").repeated(48);
    EXPECT_EQ(textJob(Action::fix, fits).workerActionSummary(), fits);
    EXPECT_EQ(textJob(Action::fix, fits + QStringLiteral("😀")).workerActionSummary(), QStringLiteral("Fix code"));
    EXPECT_EQ(textJob(Action::generic, QString()).workerDisplayTitle(), QStringLiteral("Run task"));
}

TEST(ParsedUserJobTexts, CleanedDescriptionRepairsShorthand)
{
    EXPECT_EQ(textJob(Action::addFeature, QStringLiteral("  i wan da voluem   bar for u ")).cleanedFeatureDescription(),
              QStringLiteral("I want the volume bar for you"));
    const ParsedUserJob mic = textJob(Action::addFeature, QStringLiteral("show microphone input"));
    EXPECT_EQ(mic.workerActionSummary(), QStringLiteral("Adding volume bar"));
    EXPECT_EQ(mic.initialWorkerSubStatus(), QStringLiteral("Adding volume bar"));
    EXPECT_EQ(mic.activityTitle(), QStringLiteral("Add mic input level"));
}

} // namespace
