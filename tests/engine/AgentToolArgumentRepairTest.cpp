#include "services/engine/loop/AgentToolArgumentRepair.h"

#include "platform/PathText.h"
#include "services/understanding/LocalIntentRouterPlan.h"
#include "support/TestHome.h"

#include <QDir>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

namespace Repair = AgentToolArgumentRepair;

class AgentToolArgumentRepairTest : public ::testing::Test {
protected:
    TestHome home;
    QString projects;

    void SetUp() override
    {
        projects = Repair::projectsFolder();
        ASSERT_TRUE(QDir().mkpath(projects));
    }

    // A project folder under the projects folder, with a project.yml when asked.
    QString makeProject(const QString& name, bool withSpec = true)
    {
        const QString folder = PathText::join(projects, name);
        EXPECT_TRUE(QDir().mkpath(folder));
        if (withSpec) {
            EXPECT_TRUE(writeTestFile(PathText::join(folder, QStringLiteral("project.yml")), "name: x\n"));
        }
        return folder;
    }

    static QString dump(const QJsonObject& object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
};

TEST_F(AgentToolArgumentRepairTest, ScaffoldArgumentsFollowTheChatRootAndThePrompt)
{
    const QString alpha = makeProject(QStringLiteral("Alpha"));
    const QString other = home.path(QStringLiteral("elsewhere/Projects"));
    ASSERT_TRUE(QDir().mkpath(other));

    struct Case {
        const char* label;
        QJsonObject args;
        std::optional<QString> root;
        QString prompt;
        QJsonObject expected;
    };
    const QString fanSpeed = QStringLiteral("build a voice recorder app that shows fan speed control");
    const QString recorder = QStringLiteral("build a voice recorder app");
    const QString nothing = QStringLiteral("make something nice");
    const QString torrent = QStringLiteral("fix the torrent client");
    const Case cases[] = {
        {"the fan-control rule is the first name source", {}, projects, fanSpeed,
         {{"prompt_context", fanSpeed}, {"name", "MacFanControl"},
          {"path", PathText::join(projects, QStringLiteral("MacFanControl"))}, {"project_type", "apple_app"}}},
        {"then the built-in template", {}, projects, recorder,
         {{"prompt_context", recorder}, {"name", "VoiceRecorderPro"},
          {"path", PathText::join(projects, QStringLiteral("VoiceRecorderPro"))}, {"project_type", "apple_app"}}},
        {"no name source leaves the projects folder and no name", {}, projects, nothing,
         {{"prompt_context", nothing}, {"path", projects}, {"project_type", "apple_app"}}},
        {"no root at all builds in the projects folder", {}, std::nullopt, recorder,
         {{"prompt_context", recorder}, {"name", "VoiceRecorderPro"},
          {"path", PathText::join(projects, QStringLiteral("VoiceRecorderPro"))}, {"project_type", "apple_app"}}},
        {"a concrete project is used as it is, without prompt context", {}, alpha, nothing,
         {{"path", alpha}, {"name", "Alpha"}, {"project_type", "apple_app"}}},
        {"a concrete project keeps what the model wrote", {{"name", "Beta"}, {"project_type", "html_site"}}, alpha,
         nothing, {{"path", alpha}, {"name", "Beta"}, {"project_type", "html_site"}}},
        {"an explicit path survives the concrete project", {{"path", "/srv/site"}}, alpha, nothing,
         {{"path", "/srv/site"}, {"name", "Alpha"}, {"project_type", "apple_app"}}},
        {"a prompt about another project is not redirected; the open project names it", {}, alpha, torrent,
         {{"prompt_context", torrent}, {"name", "Alpha"}, {"path", alpha}, {"project_type", "apple_app"}}},
        {"an explicit container path gets the name appended", {{"path", other}}, projects, recorder,
         {{"prompt_context", recorder}, {"name", "VoiceRecorderPro"},
          {"path", PathText::join(other, QStringLiteral("VoiceRecorderPro"))}, {"project_type", "apple_app"}}},
        {"a non-text name counts as missing", {{"name", 7}}, projects, recorder,
         {{"prompt_context", recorder}, {"name", "VoiceRecorderPro"},
          {"path", PathText::join(projects, QStringLiteral("VoiceRecorderPro"))}, {"project_type", "apple_app"}}},
        {"an empty path falls back like a missing one", {{"path", ""}, {"name", "Gamma"}}, projects, nothing,
         {{"prompt_context", nothing}, {"name", "Gamma"}, {"path", PathText::join(projects, QStringLiteral("Gamma"))},
          {"project_type", "apple_app"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dump(Repair::enrichScaffoldProjectArgs(c.args, c.root, c.prompt)), dump(c.expected)) << c.label;
        // The build enricher is the same without the prompt context.
        QJsonObject build = c.expected;
        if (!c.args.contains(QStringLiteral("prompt_context")))
            build.remove(QStringLiteral("prompt_context"));
        EXPECT_EQ(dump(Repair::enrichBuildProjectArgs(c.args, c.root, c.prompt)), dump(build)) << c.label;
    }
}

TEST_F(AgentToolArgumentRepairTest, OnlyScaffoldAndBuildCallsAreRepaired)
{
    const QJsonObject args{{"path", "x.txt"}};
    EXPECT_EQ(Repair::repairedToolArgs(QStringLiteral("write_file"), args, projects, QStringLiteral("build a voice recorder app")),
              args);
    EXPECT_TRUE(Repair::repairedToolArgs(QStringLiteral("build_project"), {}, projects, QStringLiteral("build a voice recorder app"))
                    .contains(QStringLiteral("path")));
}

TEST_F(AgentToolArgumentRepairTest, ScaffoldOutputOfALocalPlan)
{
    using Plan = LocalIntentRouter::Plan;
    const QString root = home.path(QStringLiteral("work"));
    const Plan none{{{QStringLiteral("write_file"), {{QStringLiteral("path"), QStringLiteral("a.txt")}}}}, {}};
    EXPECT_EQ(Repair::scaffoldOutputPath(none, root), std::nullopt);

    const Plan bare{{{QStringLiteral("scaffold_project"), {}}}, {}};
    // The default name goes through the same cleaning as any other (and keeps its case).
    EXPECT_EQ(Repair::scaffoldOutputPath(bare, root), PathText::join(root, QStringLiteral("MyApp")));

    const Plan named{{{QStringLiteral("read_file"), {}},
                      {QStringLiteral("scaffold_project"),
                       {{QStringLiteral("path"), home.path(QStringLiteral("apps"))}, {QStringLiteral("name"), QStringLiteral("Tide")}}},
                      {QStringLiteral("scaffold_project"), {{QStringLiteral("name"), QStringLiteral("Second")}}}},
                     {}};
    EXPECT_EQ(Repair::scaffoldOutputPath(named, root), home.path(QStringLiteral("apps/Tide")));
}

TEST_F(AgentToolArgumentRepairTest, NewAppBuildsMustChangeFilesUnlessTheyRepairAProject)
{
    const QString build = QStringLiteral("build a macos swiftui app that tracks tides");
    // The direct-build switch is on by default; no frontier model is configured.
    EXPECT_TRUE(Repair::directBuildNeedsMutation(build, QStringLiteral("hello")));
    EXPECT_TRUE(Repair::directBuildNeedsMutation(QString(), build));
    EXPECT_FALSE(Repair::directBuildNeedsMutation(QStringLiteral("what is swift?"), build));
    EXPECT_FALSE(Repair::directBuildNeedsMutation(QStringLiteral("fix the existing macos app build errors in my project"),
                                                  QString()));
}

} // namespace
