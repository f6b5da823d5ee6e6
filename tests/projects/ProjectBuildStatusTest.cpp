/*
 * Checks how a project's state is worked out from what is on disk and how it is put into a reply.
 * The fixture gives each test its own home with a DerivedData folder and a Projects folder, and
 * the tests create just the folders that a state depends on. Name lookup and prompt classification
 * come from `ReadinessHooks` in the `ServiceRegistry`, so a test registers its hooks before it
 * asks. The assertions cover the built app that is found, the `Readiness` value, and the exact
 * wording of the replies.
 */
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectBuildStatus.h"
#include "services/projects/ProjectReadiness.h"
#include "support/ScopedService.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Kind = ProjectBuildStatus::Readiness::Kind;

class ProjectBuildStatusTest : public TestHomeFixture {
protected:
    // The layout is reset before `projectsRoot()` is read, so that a root kept from an earlier
    // test cannot end up in `projects`.
    ProjectBuildStatusTest()
    {
        DuziveInstallLayout::resetForTesting();
        derivedData = testHome.home() + "/Library/Developer/Xcode/DerivedData";
        projects = DuziveInstallLayout::projectsRoot();
    }
    // Reset again, so that nothing worked out from this test's home stays behind for the next one.
    ~ProjectBuildStatusTest() override
    {
        DuziveInstallLayout::resetForTesting();
    }

    // A folder the smoke audit passes, found by name only where `finder` says.
    static void install(std::function<std::optional<QString>(const QString&)> finder,
                        std::function<bool(const QString&)> readinessQuestion = {})
    {
        // Without a second argument `isReadinessQuestion` stays an empty function. Calling
        // `install` again registers a new set of hooks, which lets one test go from a finder that
        // hits to one that never does.
        ProjectBuildStatus::ReadinessHooks hooks;
        hooks.findProject = std::move(finder);
        hooks.isReadinessQuestion = std::move(readinessQuestion);
        ServiceRegistry::set<ProjectBuildStatus::ReadinessHooks>(std::make_shared<ProjectBuildStatus::ReadinessHooks>(hooks));
    }
    // Returns the path so that a call can be used inside an expression; parent folders are created
    // too.
    static QString mkdir(const QString& path)
    {
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QString derivedData;
    QString projects;
    // Puts back the readiness hooks that each test registers.
    ScopedService<ProjectBuildStatus::ReadinessHooks> readinessHooksScope{nullptr};
};

TEST_F(ProjectBuildStatusTest, BuiltAppIsSearchedAtAnyDepthInEveryMatchingBuildFolder)
{
    // Both projects share their first eight letters ("orbitalt"). The first build folder
    // in name order has products but no app, and a link that loops back on itself.
    const QString first = mkdir(derivedData + "/OrbitalTracker-aaaa/Build/Products/Debug");
    // The link points back at the folder that holds it, so a search that followed it would go
    // round in circles.
    ASSERT_TRUE(QFile::link(first, first + "/Loop"));
    const QString app = mkdir(derivedData + "/OrbitalTrackerPro-bbbb/Build/Products/Debug-iphonesimulator/Nested/"
                                            "OrbitalTrackerPro.app");
    mkdir(app + "/Contents/Inner.app"); // a bundle is not entered
    mkdir(derivedData + "/Unrelated-cccc/Build/Products/Debug/Unrelated.app");

    // Both names shorten to "orbitalt", so either project matches both build folders. The first
    // holds no app, and the search has to go on to the second instead of giving up.
    EXPECT_EQ(ProjectBuildStatus::findBuiltApp(projects + "/OrbitalTracker"), app);
    EXPECT_EQ(ProjectBuildStatus::findBuiltApp(projects + "/OrbitalTrackerPro"), app);
    EXPECT_EQ(ProjectBuildStatus::findBuiltApp(projects + "/Orbit"), app); // a short name is its own key
    EXPECT_EQ(ProjectBuildStatus::findBuiltApp(projects + "/Comet"), std::nullopt);
}

TEST_F(ProjectBuildStatusTest, ProjectIsResolvedByNameThenTheFixedSampleNamesThenTheRoots)
{
    // `section('/', 0, -2)` drops the last part of the path, so one call creates the bundle and
    // yields the project folder around it.
    const QString browser = mkdir(projects + "/WebBrowserX/WebBrowserX.xcodeproj").section('/', 0, -2);
    // The finder knows only the browser: the four fixed names are tried whatever was asked.
    QStringList asked;
    install([&](const QString& name) -> std::optional<QString> {
        asked.append(name);
        return name == "web browser" ? std::optional<QString>(browser) : std::nullopt;
    });
    ProjectBuildStatus::Readiness readiness = ProjectBuildStatus::assess("is Zetanotes ready?", testHome.home());
    // The prompt names Zetanotes, yet the browser is the answer: the prompt's own name is asked
    // first, then the fixed ones, and the first hit ends the search. `asked` records that order,
    // and the reported name is that of the folder, not the query.
    EXPECT_EQ(readiness.kind, Kind::ready);
    EXPECT_EQ(readiness.name, "WebBrowserX");
    EXPECT_EQ(readiness.path, browser);
    EXPECT_EQ(asked, QStringList({"Zetanotes", "zetanotes", "web browser"}));

    // Without a finder hit the folder is looked for under the caller's root, then the
    // install's Projects folder.
    install([](const QString&) { return std::nullopt; });
    // Sources without an Xcode project makes the state `inProgress` rather than `ready`.
    const QString zeta = mkdir(projects + "/Zetanotes/Sources").section('/', 0, -2);
    readiness = ProjectBuildStatus::assess("is Zetanotes ready?", testHome.home() + "/Elsewhere");
    EXPECT_EQ(readiness.kind, Kind::inProgress);
    EXPECT_EQ(readiness.path, zeta);
    EXPECT_EQ(readiness.summary, "• Xcode project: no\n• Sources/: yes\n• Built app: not yet");

    // The same name now exists under both roots, and the caller's root wins over the Projects
    // folder.
    const QString local = mkdir(testHome.home() + "/Elsewhere/Zetanotes/Zetanotes.xcodeproj").section('/', 0, -2);
    readiness = ProjectBuildStatus::assess("is Zetanotes ready?", testHome.home() + "/Elsewhere");
    EXPECT_EQ(readiness.path, local);
    EXPECT_EQ(readiness.kind, Kind::ready);
}

TEST_F(ProjectBuildStatusTest, DefaultNamesGiveWayToTheSampleProjectThePromptMentions)
{
    install([](const QString&) { return std::nullopt; });
    mkdir(projects + "/ToneGenerator/Sources");
    // The empty root leaves the Projects folder as the place to look, and the two words "tone
    // generator" have to lead to the folder "ToneGenerator".
    const ProjectBuildStatus::Readiness readiness
        = ProjectBuildStatus::assess("is the tone generator ready yet?", QString());
    EXPECT_EQ(readiness.name, "ToneGenerator");
    EXPECT_EQ(readiness.kind, Kind::inProgress);
    EXPECT_TRUE(ProjectBuildStatus::readinessReply(readiness, false, std::nullopt)
                    .endsWith("Say **build tonegenerator** or **fix build errors** and I'll finish it."));

    // A missing browser or calculator gets its own way to create it.
    const auto hint = [](const char* name) {
        // The first four values are kind, path, name and summary. `section("\n\n", 2)` skips two
        // paragraphs of the reply and keeps the closing hint.
        const ProjectBuildStatus::Readiness missing{Kind::notFound, {}, name, {}, "/root"};
        return ProjectBuildStatus::readinessReply(missing, false, std::nullopt).section("\n\n", 2);
    };
    EXPECT_EQ(hint("RovevovovareRurEviroriBrowser"), "Say **create a web browser** and I'll scaffold, build, and sync it.");
    EXPECT_EQ(hint("BusinessCalculator"), "Say **create business calculator** and I'll build it in Xcode.");
}

TEST_F(ProjectBuildStatusTest, InstantReplyAnswersReadinessQuestionsElseTheToneGeneratorStatus)
{
    const QString root = testHome.home() + "/Work";
    mkdir(root + "/ToneGenerator/Sources");
    // The hook receives the prompt in lower case, which is why "READY" in the question below
    // satisfies a check for "ready".
    install([](const QString&) { return std::nullopt; }, [](const QString& lower) { return lower.contains("ready"); });

    const std::optional<QString> readiness = ProjectBuildStatus::instantReply("Is ToneGenerator READY?", root);
    ASSERT_TRUE(readiness);
    EXPECT_TRUE(readiness->startsWith("Not quite yet — **ToneGenerator**")) << readiness->toStdString();

    // No "ready" in this prompt, so it falls through to the tone generator check; "hello there"
    // matches neither and gets no reply.
    const std::optional<QString> tone = ProjectBuildStatus::instantReply("Is the CPU fix done?", root);
    ASSERT_TRUE(tone);
    EXPECT_TRUE(tone->startsWith("**Project check** (instant, no AI wait)"));
    EXPECT_EQ(ProjectBuildStatus::instantReply("hello there", root), std::nullopt);
}

TEST_F(ProjectBuildStatusTest, ToneGeneratorCheckListsAtMostFourProjectsAndTheSourceFix)
{
    const QString root = testHome.home() + "/Work";
    // Five projects, one more than the reply lists. The bundles created next point at the same
    // five folders, so the count of four has to hold with both kinds of entry present.
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})
        mkdir(root + "/" + name + "/" + name + ".xcodeproj");
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})
        mkdir(root + "/" + name + ".xcodeproj"); // each names the folder beside it
    mkdir(root + "/Orphan.xcodeproj");           // names a folder that does not exist
    // This file lies in the install's Projects folder, not under the `root` that is passed in.
    const QString engineSource = projects + "/ToneGenerator/Sources/Services/ToneEngine.swift";

    // A lambda, so that each call builds the reply anew and sees the source file as it was last
    // written.
    const auto reply = [&] { return ProjectBuildStatus::legacyToneGeneratorReply("", root, "is the tone fix done?"); };
    std::optional<QString> text = reply();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->count("• .xcodeproj: yes"), 4);
    EXPECT_FALSE(text->contains("Orphan"));
    EXPECT_FALSE(text->contains("CPU spin fix")); // no source file, no line
    EXPECT_TRUE(text->endsWith("\nTo build: open folder in DUZIVE → ask **build tone generator** in **Max** mode."));

    ASSERT_TRUE(writeTestFile(engineSource, "// no engine restart on resume\n"));
    EXPECT_TRUE(reply()->contains("\n**CPU spin fix in source:** ✅ present in ToneEngine.swift\n"));
    ASSERT_TRUE(writeTestFile(engineSource, "struct ToneEngine {}\n"));
    EXPECT_TRUE(reply()->contains("\n**CPU spin fix in source:** ⚠️ not found — may still need patch\n"));
    // These bytes are not valid UTF-8. Text that cannot be read drops the line altogether, instead
    // of claiming that the fix was not found.
    ASSERT_TRUE(writeTestFile(engineSource, QByteArray("\xff\xfe broken")));
    EXPECT_FALSE(reply()->contains("CPU spin fix"));
}

} // namespace

namespace {

TEST_F(ProjectBuildStatusTest, OpeningIsAnnouncedUntilItsResultIsKnownAndSelfWorkGetsNoToneReply)
{
    const ProjectBuildStatus::Readiness ready{Kind::ready, "/p/Alpha", "Alpha", "• Xcode project: yes", {}};
    // No value and an empty string both mean that the result of opening is not known yet, so both
    // give the same announcement.
    for (const std::optional<QString>& pending : {std::optional<QString>(), std::optional<QString>(QString())})
        EXPECT_EQ(ProjectBuildStatus::readinessReply(ready, true, pending),
                  "Yes — **Alpha** is ready.\n\n• Xcode project: yes\n\nOpening in Xcode…");

    const QString root = testHome.home() + "/Work";
    mkdir(root + "/ToneGenerator/Sources");
    ProjectBuildStatus::ReadinessHooks hooks;
    hooks.isSelfWork = [](const QString& lower) { return lower.contains("companion app"); };
    ServiceRegistry::set<ProjectBuildStatus::ReadinessHooks>(std::make_shared<ProjectBuildStatus::ReadinessHooks>(hooks));
    // The plain question does get a reply, which shows that the two refusals below come from their
    // wording and not from a missing project.
    EXPECT_TRUE(ProjectBuildStatus::legacyToneGeneratorReply("", root, "is the tone generator done?"));
    EXPECT_FALSE(ProjectBuildStatus::legacyToneGeneratorReply("", root, "is the companion app tone generator done?"));
    // The registered hook says no to this prompt, so it is recognised as self work without the
    // hook's help.
    EXPECT_FALSE(ProjectBuildStatus::legacyToneGeneratorReply("", root, "is the tone generator in the middle window done?"));
}

} // namespace
