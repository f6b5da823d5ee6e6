/*
 * Covers how the store turns its flat index into project groups, how registered projects are
 * merged in, and how a chat's age is worded. Tests seed the index and the registry through the
 * fixture and compare whole groups, which checks key, display name and session order together. The
 * age boundaries need no store, as they pass in both times.
 */
#include "ChatSessionStoreFixture.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectRegistry.h"

namespace {

class ChatSessionStoreGroupsTest : public ChatSessionStoreFixture {
protected:
    // A group's id is its project path, or "__home__" for the group whose path is empty, so one
    // list of strings shows both content and order.
    static QStringList keys(const QList<ChatProjectGroup>& groups)
    {
        QStringList list;
        for (const ChatProjectGroup& g : groups)
            list.append(g.id());
        return list;
    }
    static ScaffoldedProject registered(const QString& name, const QString& path)
    {
        return ScaffoldedProject{name, path, QStringLiteral("apple_app"), QDateTime::currentDateTimeUtc()};
    }
};

TEST_F(ChatSessionStoreGroupsTest, EmptyIndexAndRegistryGiveNoGroups)
{
    EXPECT_TRUE(store().projectGroups().isEmpty());
    EXPECT_TRUE(store().repositoryGroups().isEmpty());
}

TEST_F(ChatSessionStoreGroupsTest, ChatsWithoutAProjectFormTheHomeGroup)
{
    const ChatSessionRecord older = addSession(QString(), 1);
    const ChatSessionRecord newer = addSession(QString(), 2);
    const QList<ChatProjectGroup> groups = store().projectGroups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().id(), QStringLiteral("__home__"));
    EXPECT_EQ(groups.first().projectPath, QString());
    EXPECT_EQ(groups.first().displayName, QStringLiteral("Home"));
    // Within a group the newest chat comes first, the reverse of the order in which these two were
    // added.
    EXPECT_EQ(groups.first().sessions, (QList<ChatSessionRecord>{newer, older}));
}

TEST_F(ChatSessionStoreGroupsTest, GroupsAreOrderedByFolderNameWithHomeLast)
{
    const QString beta = makeProject(QStringLiteral("beta"));
    const QString alpha = makeProject(QStringLiteral("Alpha"));
    addSession(QString(), 100);
    const ChatSessionRecord betaOld = addSession(beta, 1);
    const ChatSessionRecord betaNew = addSession(beta, 50);
    addSession(alpha, 2);

    const QList<ChatProjectGroup> groups = store().projectGroups();
    // Times play no part in the order of groups: Home holds the newest chat, at second 100, and
    // still comes last, and Alpha precedes beta although its chat is older than beta's newest.
    EXPECT_EQ(keys(groups), (QStringList{alpha, beta, QStringLiteral("__home__")}));
    EXPECT_EQ(groups.at(0).displayName, QStringLiteral("Alpha"));
    EXPECT_EQ(groups.at(1).sessions, (QList<ChatSessionRecord>{betaNew, betaOld}));
}

TEST_F(ChatSessionStoreGroupsTest, SameFolderNameUnderDifferentParentsGivesTwoAdjacentGroups)
{
    const QString projects = DuziveInstallLayout::projectsRoot();
    const QString first = makeProject(QStringLiteral("one/App"));
    const QString second = makeProject(QStringLiteral("two/App"));
    const QString zed = makeProject(QStringLiteral("Zed"));
    addSession(zed, 1);
    addSession(first, 2);
    addSession(second, 3);

    const QStringList order = keys(store().projectGroups());
    ASSERT_EQ(order.size(), 3);
    // Both folders are called App, so their names tie and either may come first. The first two
    // places are therefore compared as a set, while Zed must follow them.
    EXPECT_EQ(QSet<QString>(order.begin(), order.begin() + 2), (QSet<QString>{first, second}));
    EXPECT_EQ(order.at(2), zed);
    Q_UNUSED(projects);
}

TEST_F(ChatSessionStoreGroupsTest, RepositoryGroupsAddRegisteredProjectsWithoutChats)
{
    const QString withChats = makeProject(QStringLiteral("Weather"));
    const QString withoutChats = makeProject(QStringLiteral("Calc"));
    const ChatSessionRecord chat = addSession(withChats, 1);
    ProjectRegistry::shared().setProjects({
        registered(QStringLiteral("Weather Station"), withChats),
        registered(QStringLiteral("Pocket Calculator"), QStringLiteral("~/DUZIVE/Projects/Calc")),
    });

    EXPECT_EQ(keys(store().projectGroups()), QStringList{withChats});
    const QList<ChatProjectGroup> groups = store().repositoryGroups();
    ASSERT_EQ(groups.size(), 2);
    // The registry gave this path with a tilde, and it comes back as the full folder path. With no
    // chats to name it by, the group takes the registered name.
    EXPECT_EQ(groups.at(0), (ChatProjectGroup{withoutChats, QStringLiteral("Pocket Calculator"), {}}));
    // A project that already has chats is not added again and keeps its folder name, so "Weather
    // Station" does not appear.
    EXPECT_EQ(groups.at(1), (ChatProjectGroup{withChats, QStringLiteral("Weather"), {chat}}));
}

TEST_F(ChatSessionStoreGroupsTest, RegisteredProjectWithAnEmptyKeyAddsHomeOnlyWhenThereIsNone)
{
    // This folder lies outside the workspace, so its normalized key is empty, the same key that
    // chats without a project have.
    const QString outside = testHome.path(QStringLiteral("elsewhere/Outside"));
    ProjectRegistry::shared().setProjects({registered(QStringLiteral("Outside"), outside)});

    EXPECT_EQ(store().repositoryGroups(), (QList<ChatProjectGroup>{{QString(), QStringLiteral("Outside"), {}}}));

    const ChatSessionRecord home = addSession(QString(), 1);
    // The real Home group now occupies the empty key, so the registered project adds nothing and
    // its name gives way to "Home".
    EXPECT_EQ(store().repositoryGroups(), (QList<ChatProjectGroup>{{QString(), QStringLiteral("Home"), {home}}}));
}

TEST(ChatSessionStoreRelativeTime, Boundaries)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    struct Case {
        qint64 ageMs;
        const char* expected;
    };
    // Ages are cut down, not rounded: 59'999 ms is still 59s and 86'399'000 ms still 23h. Anything
    // below one second, even a time 5 seconds in the future, reads as 1s. There is no unit above
    // days, so 864'000'000 ms gives 10d.
    const QList<Case> cases{
        {-5000, "1s"},       {0, "1s"},         {999, "1s"},        {1500, "1s"},
        {59'000, "59s"},     {59'999, "59s"},   {60'000, "1m"},     {3'599'000, "59m"},
        {3'600'000, "1h"},   {86'399'000, "23h"}, {86'400'000, "1d"}, {864'000'000, "10d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatSessionStore::relativeTime(now.addMSecs(-c.ageMs), now), QString::fromLatin1(c.expected))
            << c.ageMs;
    }
}

TEST_F(ChatSessionStoreGroupsTest, RelativeTimeReadsTheSharedClock)
{
    const QDateTime then = clock().now();
    clock().advance(std::chrono::seconds(3600));
    // Without a second argument the current time comes from the shared clock, so 3600 driven
    // seconds read as 1h with no real waiting.
    EXPECT_EQ(ChatSessionStore::relativeTime(then), QStringLiteral("1h"));
}

} // namespace
