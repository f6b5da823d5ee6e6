#include "CloudProjectsFixture.h"

#include "services/cloud/CloudProjectCatalog.h"

#include <gtest/gtest.h>

namespace {

using Project = CloudProjectCatalog::Project;

class CloudProjectCatalogTest : public CloudProjectsFixture {
protected:
    void SetUp() override
    {
        CloudProjectsFixture::SetUp();
        spare.addProject({"spare-1", "From the spare base", "web", 1, {}});
    }
    QStringList listedIds()
    {
        QStringList ids;
        for (const Project& project : QCoro::waitFor(CloudProjectSync::shared().listProjects()))
            ids << project.id;
        return ids;
    }
};

TEST_F(CloudProjectCatalogTest, AListReplyCountsOnlyWithStatus200OkTrueAndAnArrayOfObjects)
{
    const QJsonObject element{{"id", "x1"}, {"name", "X"}};
    struct Case {
        const char* name;
        int status;
        QJsonObject reply;
        QStringList listed; // "spare-1": the reply did not count and the next base was asked
    };
    const QList<Case> cases{
        {"status 201", 201, {{"ok", true}, {"projects", QJsonArray{element}}}, {"spare-1"}},
        {"\"ok\" as text", 200, {{"ok", "true"}, {"projects", QJsonArray{element}}}, {"spare-1"}},
        {"no projects", 200, {{"ok", true}}, {"spare-1"}},
        {"one non-object voids the list", 200, {{"ok", true}, {"projects", QJsonArray{element, 5}}}, {"spare-1"}},
        {"an empty list is an answer", 200, {{"ok", true}, {"projects", QJsonArray{}}}, {}},
        {"bad elements and blocked ids in any case are dropped",
         200,
         {{"ok", true},
          {"projects", QJsonArray{QJsonObject{{"id", 5}, {"name", "number id"}}, QJsonObject{{"id", "no-name"}},
                                  QJsonObject{{"id", "Duzive-Studio"}, {"name", "ours"}},
                                  QJsonObject{{"id", "VODOZEVCORE"}, {"name", "ours too"}}, element}}},
         {"x1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(vendor, "list", c.status, c.reply);
        EXPECT_EQ(listedIds(), c.listed);
    }
}

TEST_F(CloudProjectCatalogTest, ListedFieldsTakeDefaultsForMissingOrMistypedValues)
{
    script(vendor, "list", 200, {{"ok", true},
                                 {"projects", QJsonArray{QJsonObject{{"id", "Mixed-Case"},
                                                                     {"name", "Kept"},
                                                                     {"version", "2"},
                                                                     {"file_count", 2.5},
                                                                     {"platform", 7}},
                                                         QJsonObject{{"id", "full"},
                                                                     {"name", "Full"},
                                                                     {"description", "d"},
                                                                     {"platform", "ios"},
                                                                     {"version", 3},
                                                                     {"file_count", 12},
                                                                     {"updated_at", "2026-12-01"}}}}});
    const QList<Project> listed = QCoro::waitFor(CloudProjectSync::shared().listProjects());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0], (Project{"Mixed-Case", "Kept", "", "", 0, 0, ""}));
    EXPECT_EQ(listed[1], (Project{"full", "Full", "d", "ios", 3, 12, "2026-12-01"}));
    // Every request carries the device envelope.
    EXPECT_TRUE(bodies("list").first().contains("machine_id"));
}

TEST_F(CloudProjectCatalogTest, CreateSendsAnIdOnlyWhenGivenAndKeepsTheAskedPlatformWhenNoneComesBack)
{
    CloudProjectSync& sync = CloudProjectSync::shared();
    const std::optional<Project> chosen = QCoro::waitFor(sync.createProject("Shop", "multi", ""));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, "proj-1");
    EXPECT_EQ(chosen->description, "Your private project");
    EXPECT_FALSE(bodies("create").last().contains("project_id"));

    QCoro::waitFor(sync.createProject("Shop", "multi", "shop-7"));
    EXPECT_EQ(bodies("create").last().value("project_id").toString(), "shop-7");

    script(vendor, "create", 200, {{"ok", true}, {"project", QJsonObject{{"id", "n1"}, {"name", "Server Name"}}}});
    EXPECT_EQ(QCoro::waitFor(sync.createProject("typed", "ios", "")),
              (Project{"n1", "Server Name", "Your private project", "ios", 0, 0, ""}));

    // No base answers: none.
    script(vendor, "create", 500, {});
    script(spare, "create", 200, {{"ok", true}, {"project", QJsonObject{{"id", 1}}}});
    EXPECT_FALSE(QCoro::waitFor(sync.createProject("Shop", "multi", "")));
}

TEST_F(CloudProjectCatalogTest, APullIsRejectedWholeForOneNonTextFileAndThrowsAtOnceOnATransportError)
{
    CloudProjectSync& sync = CloudProjectSync::shared();
    vendor.addProject({"p1", "P", "web", 2, {{"a.txt", "A"}}});
    spare.addProject({"p1", "P", "web", 5, {{"b.txt", "B"}}});

    const CloudPullOutcome plain = QCoro::waitFor(sync.pullProject("p1"));
    ASSERT_TRUE(plain.project);
    EXPECT_EQ(plain.project->version, 2);
    EXPECT_EQ(plain.project->files, (QMap<QString, QString>{{"a.txt", "A"}}));

    script(vendor, "pull", 200, {{"ok", true}, {"files", QJsonObject{{"a.txt", "A"}, {"n", 1}}}});
    const CloudPullOutcome fromSpare = QCoro::waitFor(sync.pullProject("p1"));
    ASSERT_TRUE(fromSpare.project);
    EXPECT_EQ(fromSpare.project->version, 5);

    // The first base refuses the connection: that error, though the next would answer.
    DuziveServerBases::lanServer.set("http://127.0.0.1:9");
    const CloudPullOutcome refused = QCoro::waitFor(sync.pullProject("p1"));
    EXPECT_FALSE(refused.project);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_NE(refused.error, CloudProjectSync::pullFailureText("p1"));

    // No base that forms a URL: the pull's own error, naming the id.
    DuziveServerBases::lanServer.set("not a base");
    DuziveServerBases::cloud.set("neither");
    useBuiltInServers();
    EXPECT_EQ(QCoro::waitFor(sync.pullProject("p1")).error, "Could not pull p1 from cloud");
}

TEST_F(CloudProjectCatalogTest, PushChangesCarryContentOrDeletedAndNeverDeletedFalse)
{
    const QJsonObject body = CloudProjectCatalog::pushBody(
        "p1", {{"a.txt", QString("text"), false}, {"gone.txt", std::nullopt, true}, {"odd.txt", std::nullopt, false}});
    EXPECT_EQ(body, (QJsonObject{{"project_id", "p1"},
                                 {"changes", QJsonArray{QJsonObject{{"path", "a.txt"}, {"content", "text"}},
                                                        QJsonObject{{"path", "gone.txt"}, {"deleted", true}},
                                                        QJsonObject{{"path", "odd.txt"}}}}}));
}

TEST_F(CloudProjectCatalogTest, TheRecordNeedsAllSevenKeys)
{
    const Project project{"id", "Name", "d", "web", 2, 3, "t"};
    EXPECT_EQ(Project::fromJson(project.toJson()), project);
    QJsonObject missing = project.toJson();
    missing.remove("updated_at");
    EXPECT_FALSE(Project::fromJson(missing));
    QJsonObject mistyped = project.toJson();
    mistyped.insert("version", "2");
    EXPECT_FALSE(Project::fromJson(mistyped));
}

} // namespace
