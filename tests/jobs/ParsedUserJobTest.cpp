#include "services/foundation/DuziveInstallLayout.h"
#include "services/jobs/ParsedUserJob.h"
#include "support/FakeJobIntentReader.h"
#include "support/ScopedService.h"
#include "support/TestHome.h"

#include <QDir>

namespace {

using Action = ParsedUserJob::PrimaryAction;
using On = ParsedUserJob::OnCompleteAction;
using Target = ParsedUserJob::TargetProject;

TEST(ParsedUserJobNormalize, ShorthandAndMisspellings)
{
    const std::pair<const char*, const char*> cases[] = {
        {"hi build a timer app", "build a timer app"},
        {"Hi, build a timer app", "Hi, build a timer app"},
        {"build a clock app", "build a click app"},
        {"how r u", "how are you"},
        {"wat r u wroking on", "wat r you working on"},
        {"open da app  when u done\n", "open the app when done"},
        {"U and Da", "you and the"},
        {"ubuntu dashboard", "ubuntu dashboard"},
        {"mic vol please", "microphone input volume bar please"},
        {"   ", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ParsedUserJob::normalizePrompt(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
}

TEST(ParsedUserJobEditInPlace, Phrases)
{
    EXPECT_TRUE(ParsedUserJob::wantsEditInPlaceOnly(QStringLiteral("add it, no new scaffold")));
    EXPECT_TRUE(ParsedUserJob::wantsEditInPlaceOnly(QStringLiteral("add dark mode to the current project")));
    EXPECT_FALSE(ParsedUserJob::wantsEditInPlaceOnly(QStringLiteral("add dark mode to the current project as a new app")));
    EXPECT_FALSE(ParsedUserJob::wantsEditInPlaceOnly(QStringLiteral("this project needs a new project")));
    EXPECT_TRUE(ParsedUserJob::wantsEditInPlaceOnly(QStringLiteral("edit in place")));
    EXPECT_FALSE(ParsedUserJob::wantsEditInPlaceOnly(QStringLiteral("build a timer")));
}

class ParsedUserJobTest : public TestHomeFixture {
protected:
    std::shared_ptr<FakeJobIntentReader> reader = std::make_shared<FakeJobIntentReader>();
    ScopedService<JobIntentReader> registeredReader{reader};
};

TEST_F(ParsedUserJobTest, FeatureDescriptionAndCompletionActions)
{
    reader->kind = ParsedUserJob::IntentKind::codeEdit;
    const ParsedUserJob job =
        ParsedUserJob::parse(QStringLiteral("  please add a volume bar and open the app when done "), std::nullopt);
    EXPECT_EQ(job.rawPrompt, QStringLiteral("please add a volume bar and open the app when done"));
    EXPECT_EQ(job.primaryAction, Action::addFeature);
    EXPECT_EQ(job.featureDescription, QStringLiteral("a volume bar"));
    EXPECT_EQ(job.onComplete, QList<On>{On::launchApp});
    EXPECT_EQ(job.targetProject, Target{});

    reader->kind = ParsedUserJob::IntentKind::genericAction;
    const ParsedUserJob run = ParsedUserJob::parse(QStringLiteral("build X, open in Xcode and run it"), std::nullopt);
    EXPECT_EQ(run.primaryAction, Action::build);
    EXPECT_EQ(run.onComplete, (QList<On>{On::openXcode, On::xcodeRun}));

    reader->kind = ParsedUserJob::IntentKind::codeEdit;
    EXPECT_EQ(ParsedUserJob::parse(QStringLiteral("fix the crash"), std::nullopt).primaryAction, Action::fix);
    EXPECT_EQ(ParsedUserJob::parse(QStringLiteral("show canvas"), std::nullopt).onComplete, QList<On>{On::openCanvas});
}

TEST_F(ParsedUserJobTest, EmptyTextsFallBackByAction)
{
    const std::pair<ParsedUserJob::IntentKind, const char*> cases[] = {
        {ParsedUserJob::IntentKind::codeEdit, "feature update"},
        {ParsedUserJob::IntentKind::question, ""},
    };
    for (const auto& [kind, expected] : cases) {
        reader->kind = kind;
        const ParsedUserJob job = ParsedUserJob::parse(QStringLiteral(" \n "), std::nullopt);
        EXPECT_TRUE(job.rawPrompt.isEmpty());
        EXPECT_EQ(job.featureDescription, QString::fromUtf8(expected));
    }
    reader->kind = ParsedUserJob::IntentKind::genericAction;
    EXPECT_EQ(ParsedUserJob::parse(QStringLiteral("build in xcode"), std::nullopt).featureDescription,
              QStringLiteral("build"));
    // Edit-in-place wins over any intent.
    reader->kind = ParsedUserJob::IntentKind::directScaffold;
    EXPECT_EQ(ParsedUserJob::parse(QStringLiteral("add dark mode to the current project"), std::nullopt).primaryAction,
              Action::addFeature);
}

TEST_F(ParsedUserJobTest, OpenProjectInsideTheWorkspaceIsTheTarget)
{
    const QString open = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Notes");
    ASSERT_TRUE(QDir().mkpath(open));
    const ParsedUserJob edit = ParsedUserJob::parse(QStringLiteral("add dark mode to the current project"), open);
    EXPECT_EQ(edit.targetProject, (Target{Target::Kind::currentOpen, open}));
    EXPECT_EQ(ParsedUserJob::parse(QStringLiteral("create project for a new mac app"), open).targetProject, Target{});
    const QString outside = testHome.path(QStringLiteral("elsewhere/Notes"));
    EXPECT_EQ(ParsedUserJob::parse(QStringLiteral("create project"), outside).targetProject, Target{});
}

TEST_F(ParsedUserJobTest, KeySourceFileNames)
{
    const QStringList fallback{QStringLiteral("ContentView.swift")};
    EXPECT_EQ(ParsedUserJob::keySourceFileNames(std::nullopt), fallback);
    EXPECT_EQ(ParsedUserJob::keySourceFileNames(QString()), fallback);

    const QString recorder = testHome.path(QStringLiteral("MyVoiceRecorder"));
    ASSERT_TRUE(writeTestFile(recorder + QStringLiteral("/Sources/ContentView.swift"), "//"));
    EXPECT_EQ(ParsedUserJob::keySourceFileNames(recorder), fallback);
    ASSERT_TRUE(writeTestFile(recorder + QStringLiteral("/Sources/Services/RecordingEngine.swift"), "//"));
    ASSERT_TRUE(writeTestFile(recorder + QStringLiteral("/Sources/Views/InputLevelBarView.swift"), "//"));
    EXPECT_EQ(ParsedUserJob::keySourceFileNames(recorder),
              QStringList({"RecordingEngine.swift", "ContentView.swift", "InputLevelBarView.swift"}));

    const QString plain = testHome.path(QStringLiteral("Plain"));
    ASSERT_TRUE(writeTestFile(plain + QStringLiteral("/Sources/ContentView.swift"), "//"));
    ASSERT_TRUE(writeTestFile(plain + QStringLiteral("/ContentView.swift"), "//"));
    // Duplicate names are kept, in candidate order.
    EXPECT_EQ(ParsedUserJob::keySourceFileNames(plain), QStringList({"ContentView.swift", "ContentView.swift"}));
    EXPECT_EQ(ParsedUserJob::keySourceFileNames(testHome.path(QStringLiteral("Missing"))), fallback);
}

} // namespace
