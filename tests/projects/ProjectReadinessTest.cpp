#include "services/projects/ProjectReadiness.h"
#include "services/tools/XcodeProjectNames.h"
#include "support/ScopedService.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A project folder judged from disk; the finder names it whatever the prompt says, and
// the audit's verdict is the test's.
class ProjectReadinessTest : public ::testing::Test {
protected:
    // Puts back the readiness hooks that each test registers.
    ScopedService<ProjectBuildStatus::ReadinessHooks> readinessHooksScope{nullptr};

    void SetUp() override
    {
        root = home.home() + "/Work";
        project = root + "/Alpha";
        QDir().mkpath(project);
        install(true, {});
    }

    void install(bool functional, QStringList issues, bool found = true)
    {
        ProjectBuildStatus::ReadinessHooks hooks;
        const QString path = project;
        hooks.findProject = [found, path](const QString&) -> std::optional<QString> {
            return found ? std::optional<QString>(path) : std::nullopt;
        };
        hooks.audit = [functional, issues](const QString&) {
            return ProjectBuildStatus::ReadinessHooks::Audit{functional, issues};
        };
        ServiceRegistry::set<ProjectBuildStatus::ReadinessHooks>(std::make_shared<ProjectBuildStatus::ReadinessHooks>(hooks));
    }

    static void touch(const QString& path)
    {
        QDir().mkpath(path.section('/', 0, -2));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    TestHome home;
    QString root;
    QString project;
};

} // namespace

TEST_F(ProjectReadinessTest, VerdictFollowsTheFolderAndTheAudit)
{
    using Kind = ProjectBuildStatus::Readiness::Kind;
    // Only a project.yml: the folder exists but is not a project on this computer.
    touch(project + "/project.yml");
    ProjectBuildStatus::Readiness readiness = ProjectBuildStatus::assess("is alpha ready?", root);
    EXPECT_EQ(readiness.kind, Kind::notFound);
    EXPECT_EQ(ProjectBuildStatus::readinessReply(readiness, false, std::nullopt),
              "Not yet — I don't see **Alpha** on this computer.\n\nLooked under: `" + root
                  + "`\n\nSay **create Alpha** (or pick a short project name) and I'll build it.");

    QDir().mkpath(project + "/Alpha.xcodeproj");
    QDir().mkpath(project + "/Sources");
    readiness = ProjectBuildStatus::assess("is alpha ready?", root);
    EXPECT_EQ(readiness.kind, Kind::ready);
    EXPECT_EQ(readiness.summary, "• Xcode project: yes\n• Sources/: yes\n• project.yml: yes\n• Built app: not yet");
    EXPECT_EQ(ProjectBuildStatus::readinessReply(readiness, false, std::nullopt),
              "Yes — **Alpha** is ready.\n\n" + readiness.summary
                  + "\n\nSay **open it in Xcode** when you want the project loaded.");
    EXPECT_TRUE(ProjectBuildStatus::readinessReply(readiness, true, "done ✅ opened").endsWith("\n\nOpened in Xcode."));
    EXPECT_TRUE(ProjectBuildStatus::readinessReply(readiness, true, QString(500, 'x')).endsWith("\n\n" + QString(400, 'x')));

    install(false, {"no views", "no model", "no tests"});
    readiness = ProjectBuildStatus::assess("is alpha ready?", root);
    EXPECT_EQ(readiness.kind, Kind::inProgress);
    EXPECT_TRUE(readiness.summary.endsWith("\n• Needs work: no views; no model"));
    EXPECT_TRUE(ProjectBuildStatus::readinessReply(readiness, false, std::nullopt)
                    .endsWith("Say **build alpha** or **fix build errors** and I'll finish it."));

}

TEST_F(ProjectReadinessTest, ToneGeneratorStatusNeedsAStatusWordAndIsNotSelfWork)
{
    QDir().mkpath(root + "/ToneGenerator/Sources");
    const std::optional<QString> reply
        = ProjectBuildStatus::legacyToneGeneratorReply("", root, "is the cpu fix done?");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->startsWith("**Project check** (instant, no AI wait)\n\n**ToneGenerator** ⏳ In progress"));
    EXPECT_TRUE(reply->contains("\n• Sources/: yes\n• Built .app: not built yet"));
    EXPECT_FALSE(ProjectBuildStatus::legacyToneGeneratorReply("", root, "is the cpu fix done in vodozev?"));
    EXPECT_FALSE(ProjectBuildStatus::legacyToneGeneratorReply("", root, "tell me about the cpu"));
    EXPECT_EQ(ProjectBuildStatus::legacyToneGeneratorReply("", home.home() + "/Empty", "is the tone generator done?"),
              "**Not ready yet** — no Tone Generator / Xcode project found under:\n`" + home.home()
                  + "/Empty`\n\nSay: **make me a tone generator in xcode** — I'll scaffold and build it.");
}
