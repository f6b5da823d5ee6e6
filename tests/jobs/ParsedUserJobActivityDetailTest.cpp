#include "services/jobs/ParsedUserJob.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

using DetailAction = ParsedUserJob::PrimaryAction;
using DetailOn = ParsedUserJob::OnCompleteAction;
using DetailTarget = ParsedUserJob::TargetProject;

struct DetailCase {
    const char* name;
    DetailAction action;
    QString feature;
    DetailTarget target;
    QList<DetailOn> onComplete;
    QString expected;
};

// The detail joins the cleaned feature, the project folder and the on-complete phrases;
// questions and generic requests show no feature, and with nothing to show the prompt
// stands in, cut at 100 characters.
TEST(ParsedUserJobActivityDetail, JoinsWhatTheJobSaysAndFallsBackOnThePrompt)
{
    const QString longPrompt = QStringLiteral("tell me 🙂 ").repeated(20);
    const QList<DetailCase> cases{
        {"feature, folder and actions", DetailAction::addFeature, QStringLiteral("a u mute button"),
         {DetailTarget::Kind::currentOpen, QStringLiteral("/p/Tuner")},
         {DetailOn::launchApp, DetailOn::openXcode},
         QStringLiteral("A you mute button · in Tuner · launch app when done, open Xcode when done")},
        {"feature alone", DetailAction::fix, QStringLiteral("the crash on start"), {}, {},
         QStringLiteral("The crash on start")},
        {"question keeps its feature out", DetailAction::question, QStringLiteral("why"),
         {DetailTarget::Kind::path, QStringLiteral("/p/Notes")}, {}, QStringLiteral("in Notes")},
        {"open project is no folder name", DetailAction::build, QString(),
         {DetailTarget::Kind::path, QStringLiteral("/p/open project")}, {DetailOn::xcodeRun},
         QStringLiteral("run in Xcode (Product → Run)")},
        {"nothing to show", DetailAction::generic, QStringLiteral("anything"), {}, {}, Text::prefix(longPrompt, 100)},
    };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedUserJob job;
        job.rawPrompt = longPrompt;
        job.primaryAction = c.action;
        job.featureDescription = c.feature;
        job.targetProject = c.target;
        job.onComplete = c.onComplete;
        EXPECT_EQ(job.activityDetail(), c.expected);
    }
}

} // namespace
