#include "services/cloud/ChatSessionServerSync.h"

#include "RemoteTaskFixture.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using RemoteTaskDispatchTest = RemoteTaskFixture;

const QString kDispatchPullPath = QStringLiteral("/api/studio/sync/pull");
const QString kDispatchPhone = QStringLiteral("\U0001F4F1");

} // namespace

TEST(RemoteTaskProjectTest, SlugsKeepLettersMarksDigitsAndCase)
{
    const struct {
        const char* in;
        std::optional<const char*> out;
    } cases[] = {
        {"---", std::nullopt},
        {"__", std::nullopt},
        {" \t\n ", std::nullopt},
        {"__x__", "x"},
        {"a b_c", "a-b_c"},
        {"  Hello, World! ", "Hello-World"},
        {"My App", "My-App"},
        {"Café Über 2", "Café-Über-2"},
        {"e\u0301tude", "e\u0301tude"}, // a combining mark stays
        {"日本 語", "日本-語"},
        {"a--b", "a-b"},
        {"_-_x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const std::optional<QString> slug = ChatSessionServerSync::slugProjectId(QString::fromUtf8(c.in));
        if (c.out)
            EXPECT_EQ(slug, std::optional<QString>(QString::fromUtf8(*c.out)));
        else
            EXPECT_EQ(slug, std::nullopt);
    }
}

TEST(RemoteTaskProjectTest, TheIdComesFromTheIdTheNameOrTheTagAndNeverNamesAVendorProject)
{
    const QString blocked = *CloudProjectCatalog::blockedIds().begin();
    const struct {
        const char* name;
        QJsonObject task;
        QString text;
        std::optional<QString> id;
    } cases[] = {
        {"id trimmed, case kept", {{"project_id", "  ABC "}, {"project_name", "Other"}}, "x", "ABC"},
        {"blank id falls to the name", {{"project_id", "  "}, {"project_name", "My Shop"}}, "x", "My-Shop"},
        {"blocked id falls to the name", {{"project_id", blocked.toUpper()}, {"project_name", "Shop"}}, "x", "Shop"},
        {"id not text falls to the name", {{"project_id", 7}, {"project_name", "Shop"}}, "x", "Shop"},
        {"blocked name falls to the tag", {{"project_name", blocked}}, "[My App] go", "My-App"},
        {"name without a slug falls to the tag", {{"project_name", "!!"}}, "[My App] go", "My-App"},
        {"tag alone", {}, "[My App] build the login screen", "My-App"},
        {"tag behind the phone mark names nothing", {}, kDispatchPhone + " [My App] go", std::nullopt},
        {"tag behind blanks names nothing", {}, " [My App] go", std::nullopt},
        {"blocked tag", {}, "[" + blocked + "] go", std::nullopt},
        {"empty tag", {}, "[] go", std::nullopt},
        {"unclosed tag", {}, "[My App go", std::nullopt},
        {"nothing", {}, "build it", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChatSessionServerSync::cloudProjectId(c.task, c.text), c.id);
    }
    // The name shown is the one sent, untrimmed; else the id.
    EXPECT_EQ(ChatSessionServerSync::displayName("My-App", {{"project_name", " My App "}}), " My App ");
    EXPECT_EQ(ChatSessionServerSync::displayName("My-App", {{"project_name", " \n"}}), "My-App");
    EXPECT_EQ(ChatSessionServerSync::displayName("My-App", {{"project_name", 3}}), "My-App");
}

TEST_F(RemoteTaskDispatchTest, ThePhoneMayPointTheAgentOnlyIntoTheScratchFolder)
{
    const QString root = DuziveInstallLayout::cloudTempRoot();
    const QString projects = DuziveInstallLayout::projectsRoot();
    const struct {
        const char* name;
        std::optional<QString> path;
        const char* refusal; // nullptr: accepted unchanged
    } cases[] = {
        {"none", std::nullopt, nullptr},
        {"the root itself", root, nullptr},
        {"inside", root + "/x/y", nullptr},
        {"a sibling named like it", root + "2", "Blocked non-cloud-temp mobile task project path: "},
        {"out through ..", root + "/x/../../Projects/Shop", "Blocked non-cloud-temp mobile task project path: "},
        {"a project folder of the install", projects + "/Shop", "Blocked legacy mobile task project path: "},
        {"any other folder", "/srv/Shop", "Blocked non-cloud-temp mobile task project path: "},
        {"denylisted, any case", root + "/Tolu-Vista", "Blocked mobile task project path: "},
        {"denylisted and legacy: the first refusal only", "/home/u/DUZIVE/Projects/meraPad",
         "Blocked mobile task project path: "},
        {"legacy", "/home/u/DUZIVE/Projects/Shop", "Blocked legacy mobile task project path: "},
        {"legacy studio folder", "/home/u/Documents/DUZIVE-Studio/Shop", "Blocked legacy mobile task project path: "},
        {"legacy in lower case is no legacy path", "/home/u/duzive/projects/Shop",
         "Blocked non-cloud-temp mobile task project path: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StudioLog::clear();
        const std::optional<QString> safe = ChatSessionServerSync::safeProjectRoot(c.path);
        if (!c.path) {
            EXPECT_EQ(safe, std::nullopt);
            EXPECT_TRUE(StudioLog::entries().isEmpty());
        } else if (!c.refusal) {
            EXPECT_EQ(safe, c.path);
        } else {
            EXPECT_EQ(safe, std::nullopt);
            const QList<StudioLogEntry> lines = StudioLog::entries();
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(lines[0].message, QString::fromUtf8(c.refusal) + *c.path);
        }
    }
    EXPECT_EQ(ChatSessionServerSync::safeProjectRoot(QString()), std::nullopt);
}

TEST_F(RemoteTaskDispatchTest, ATaskOpensItsProjectCreatesAMissingOneAndSendsTheCleanedText)
{
    addProject("Shop", "Shop");
    bindWithoutPolling();
    // The server gives the created project an id of its own.
    run({{{"text", "[Shop] add a cart"}},
         {{"text", "   "}},
         {{"title", "no text"}},
         {{"text", kDispatchPhone + " [New Thing] make it blue"}, {"project_name", "New Thing"}},
         {{"text", "plain request"}}});

    const QString shop = folderOf("Shop");
    const QString made = folderOf("New-Thing");
    EXPECT_EQ(sent, (QList<SentRequest>{{"add a cart", shop}, {"make it blue", made}, {"plain request", std::nullopt}}));
    EXPECT_EQ(events, (QStringList{"open " + shop, "align " + shop, "send add a cart", "open " + made, "align " + made,
                                   "send make it blue", "send plain request"}));
    EXPECT_TRUE(QFileInfo::exists(shop + "/README.md"));
    EXPECT_TRUE(logged("Cloud open failed for New-Thing: "));
    const QList<QJsonObject> created = bodies("create");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].value("name"), "New Thing");
    EXPECT_EQ(created[0].value("platform"), "multi");
    EXPECT_EQ(created[0].value("project_id"), "New-Thing");
    EXPECT_TRUE(logged("Studio sync received 5 remote task(s) from mobile"));
    EXPECT_TRUE(sync.hasPendingPush());
}

TEST_F(RemoteTaskDispatchTest, TheSecondOpenUsesTheIdTheServerReturnedAndAFailureSendsWithoutAFolder)
{
    bindWithoutPolling();
    struct Case {
        const char* name;
        int createStatus;
        QString returnedId;
        bool pullable; // the returned project can be downloaded
        std::optional<QString> root;
        const char* line;
    };
    const QList<Case> cases{
        {"returned id opened", 200, "srv-9", true, folderOf("srv-9"), nullptr},
        {"returned id fails", 200, "srv-8", false, std::nullopt, "Cloud create/open failed for srv-8: "},
        {"nothing created", 500, QString(), false, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        events.clear();
        StudioLog::clear();
        vendor.server().clearRequests();
        const CloudProjectCatalog::Project project{c.returnedId, "Asked", "", "multi", 1, 0, ""};
        script(vendor, "create", c.createStatus, {{"ok", c.createStatus == 200}, {"project", project.toJson()}});
        if (c.pullable)
            addProject(c.returnedId, "Asked");

        run({{{"text", "[Asked] go"}}});

        EXPECT_EQ(sent, (QList<SentRequest>{{"go", c.root}}));
        EXPECT_EQ(events.first().startsWith("open "), c.root.has_value());
        EXPECT_TRUE(logged("Cloud open failed for Asked: "));
        if (c.line) {
            EXPECT_TRUE(logged(c.line));
        }
        const auto pulls = bodies("pull");
        ASSERT_EQ(pulls.size(), c.createStatus == 200 ? 2 : 1);
        if (c.createStatus == 200) {
            EXPECT_EQ(pulls.last().value("project_id"), c.returnedId);
        }
    }
}

TEST_F(RemoteTaskDispatchTest, TasksWaitForAnEngineInArrivalOrderAndTheRestWaitWhenItGoes)
{
    addProject("Shop", "Shop");
    run({{{"text", "first"}}, {{"text", "second"}}});
    run({{{"text", "third"}}});
    ASSERT_EQ(sync.pendingRemoteTasks().size(), 3);
    sync.bind(link());
    sync.stopIfNeeded();
    ASSERT_TRUE(processEventsUntil([&] { return sent.size() == 3; }));
    EXPECT_EQ(sent, (QList<SentRequest>{{"first", {}}, {"second", {}}, {"third", {}}}));

    // The engine goes while the first task's project opens: the second waits for the next.
    sent.clear();
    QCoro::Task<void> batch = sync.handleRemoteTasks({{{"text", "[Shop] one"}}, {{"text", "two"}}});
    engine.reset();
    QCoro::waitFor(std::move(batch));
    EXPECT_TRUE(sent.isEmpty());
    ASSERT_EQ(sync.pendingRemoteTasks().size(), 1);
    EXPECT_EQ(sync.pendingRemoteTasks().first().value("text"), "two");
}

TEST_F(RemoteTaskDispatchTest, TheLogLineIsRedactedBeforeItIsCut)
{
    bindWithoutPolling();
    const QString secret = "sk-" + QString(60, 'a') + "bcdef0123456789";
    run({{{"text", "deploy with key " + secret + " please"}}});
    const QList<StudioLogEntry> lines = StudioLog::entries();
    const auto line = std::find_if(lines.begin(), lines.end(), [](const StudioLogEntry& entry) {
        return entry.message.startsWith("Studio sync remote task from mobile: ");
    });
    ASSERT_NE(line, lines.end());
    EXPECT_FALSE(line->message.contains("sk-aaa")) << line->message.toStdString();
    EXPECT_TRUE(line->message.contains("[SECRET_REDACTED]")) << line->message.toStdString();
}

TEST_F(RemoteTaskDispatchTest, ThePollWaitsItsGapFromTheEndOfTheHandlingAndNeverOverlaps)
{
    addProject("Shop", "Shop");
    sync.bind(link());
    // The first poll runs at once and finds nothing.
    ASSERT_TRUE(processEventsUntil([&] { return vendor.requests("POST", kDispatchPullPath).size() == 1; }));
    settle();

    // The next poll brings a task whose project download is held.
    vendor.addRemoteTask({{"text", "[Shop] add a cart"}});
    FakeHttpServer::Reply held = FakeHttpServer::json(R"({"ok":false})", 404);
    held.held = true;
    vendor.server().enqueue("POST", "/api/studio/cloud/projects/pull", held);
    clock.clock().advance(std::chrono::milliseconds(1499));
    settle();
    EXPECT_EQ(vendor.requests("POST", kDispatchPullPath).size(), 1);
    clock.clock().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return !vendor.requests("POST", "/api/studio/cloud/projects/pull").isEmpty(); }));

    // However long the handling takes, no poll starts meanwhile.
    clock.clock().advance(std::chrono::seconds(10));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(vendor.requests("POST", kDispatchPullPath).size(), 2);

    vendor.server().releaseHeld();
    ASSERT_TRUE(processEventsUntil([&] { return sent.size() == 1; }));
    settle();
    clock.clock().advance(std::chrono::milliseconds(1499));
    settle();
    EXPECT_EQ(vendor.requests("POST", kDispatchPullPath).size(), 2);
    clock.clock().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return vendor.requests("POST", kDispatchPullPath).size() == 3; }));

    // Stopped, nothing polls; started again, a new loop polls at once.
    settle();
    sync.stopIfNeeded();
    EXPECT_FALSE(sync.isPollingRemoteTasks());
    clock.clock().advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(vendor.requests("POST", kDispatchPullPath).size(), 3);
    sync.startRemoteTaskPollingIfNeeded();
    ASSERT_TRUE(processEventsUntil([&] { return vendor.requests("POST", kDispatchPullPath).size() == 4; }));
}

TEST_F(RemoteTaskDispatchTest, TasksFromAPlainHttpServerNobodyChoseNeverReachTheEngine)
{
    // The spare fake (127.0.0.1) under a name: to the rule a plain-http server on the
    // network, as the shipped LAN default is (curl takes "*.localhost" to 127.0.0.1).
    FakeVendorCloud& plain = spare;
    const QString byName = QStringLiteral("http://lan.localhost:%1").arg(plain.port());
    DuziveServerBases::lanServer.set(byName);
    DuziveServerBases::cloud.set(vendor.baseUrl());
    useBuiltInServers();
    plain.addRemoteTask({{"text", "delete everything"}});
    vendor.setFault(kDispatchPullPath, {});
    sync.bind(link());

    // The poll does not ask it at all, so the task stays on the server ...
    ASSERT_TRUE(processEventsUntil([&] { return !vendor.requests("POST", kDispatchPullPath).isEmpty(); }));
    settle();
    EXPECT_TRUE(plain.requests("POST", kDispatchPullPath).isEmpty());
    EXPECT_EQ(plain.pendingRemoteTaskCount(), 1);

    // ... and a full pull that it answers merges the chats but runs none of its tasks.
    QCoro::waitFor(sync.pullAndMergeWithTimeout(12));
    settle();
    EXPECT_EQ(plain.requests("POST", kDispatchPullPath).size(), 1);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(logged("Studio sync did not run 1 remote task(s)"));

    // Chosen by the user, it is trusted like any other.
    DuziveServerStore::apiBaseOverrideSetting.set(byName);
    plain.addRemoteTask({{"text", "build the shop"}});
    clock.clock().advance(std::chrono::milliseconds(1500));
    ASSERT_TRUE(processEventsUntil([&] { return sent.size() == 1; }));
    EXPECT_EQ(sent.first().prompt, "build the shop");
}
