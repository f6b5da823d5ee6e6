#include "views/workspace/RepositoriesSidebarDetail.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/projects/ProjectDiscovery.h"
#include "SidebarFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class RepositoriesSidebarDetailTest : public SidebarFixture {
protected:
    std::unique_ptr<RepositoriesSidebarDetail> panel;

    RepositoriesSidebarDetail& showPanel()
    {
        panel = std::make_unique<RepositoriesSidebarDetail>(workspace, engine, prefs);
        panel->resize(300, 600);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }
    ChatProjectGroup group(const QString& path) const
    {
        for (const ChatProjectGroup& g : panel->filteredGroups())
            if (g.projectPath == path)
                return g;
        ADD_FAILURE() << "no group " << path.toStdString();
        return {};
    }
    QStringList shownTexts() const
    {
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QLabel* label : panel->findChildren<QLabel*>())
            if (label->isVisibleTo(panel.get()) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }
};

TEST(RepositoriesFilter, KeepsWholeGroupsByNameOrChatTitle)
{
    const ChatSessionRecord login{QUuid::createUuid(), "/p/Shop", "Fix the Login page", {}, {}};
    const ChatSessionRecord other{QUuid::createUuid(), "/p/Shop", "Colours", {}, {}};
    const QList<ChatProjectGroup> groups{{"/p/Shop", "Shop", {login, other}}, {"/p/Weather", "Weather", {}},
                                         {QString(), "Home", {}}};
    const struct {
        const char* query;
        QStringList kept;
    } cases[] = {
        {"", {"Shop", "Weather", "Home"}},  {"  \n", {"Shop", "Weather", "Home"}}, {"LOGIN", {"Shop"}},
        {" weath ", {"Weather"}},           {"o", {"Shop", "Home"}},    {"nothing", {}},
    };
    for (const auto& c : cases) {
        QStringList kept;
        for (const ChatProjectGroup& g : RepositoriesSidebarDetail::filterGroups(groups, c.query))
            kept << g.displayName;
        EXPECT_EQ(kept, c.kept) << c.query;
    }
    EXPECT_EQ(RepositoriesSidebarDetail::filterGroups(groups, "login").first().sessions.size(), 2);
}

TEST_F(RepositoriesSidebarDetailTest, EmptyHistoryShowsOnlyTheHeaderLine)
{
    showPanel();
    EXPECT_EQ(shownTexts(), (QStringList{"Repositories", "No repositories yet"}));
}

TEST_F(RepositoriesSidebarDetailTest, GroupsMenusAndTheFilterField)
{
    const QString shop = makeProject("Shop");
    const QString calc = makeProject("Calc");
    addSession(shop, "Checkout flow", 120);
    addSession(QString(), "Loose idea", 7200);
    ProjectRegistry::shared().record("Pocket Calculator", calc, "apple_app", true);
    RepositoriesSidebarDetail& repositories = showPanel();

    QStringList names;
    for (const ChatProjectGroup& g : repositories.filteredGroups())
        names << g.displayName;
    EXPECT_EQ(names, (QStringList{"Pocket Calculator", "Shop", "Home"}));
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains("No agents yet"));
    EXPECT_TRUE(texts.contains("Checkout flow"));
    EXPECT_TRUE(texts.contains("2m"));
    EXPECT_TRUE(texts.contains("2h"));

    EXPECT_EQ(SidebarMenu::titles(repositories.groupMenu(group(shop))),
              (QStringList{"Open repository", "Show in Files", "New agent", "-", "Delete all agents in repository",
                           "Remove from project list", "Delete from disk…"}));
    EXPECT_EQ(SidebarMenu::titles(repositories.groupMenu(group(calc))),
              (QStringList{"Open repository", "Show in Files", "New agent", "-", "Remove from project list",
                           "Delete from disk…"}));
    EXPECT_EQ(SidebarMenu::titles(repositories.groupMenu(group(QString()))),
              (QStringList{"New agent", "-", "Delete all agents in repository"}));

    repositories.filterButton()->click();
    EXPECT_TRUE(repositories.filterField()->isVisible());
    repositories.filterField()->setText("checkout");
    ASSERT_EQ(repositories.filteredGroups().size(), 1);
    EXPECT_EQ(repositories.filteredGroups().first().displayName, "Shop");
    repositories.filterButton()->click();
    EXPECT_EQ(repositories.filteredGroups().size(), 3);
}

TEST_F(RepositoriesSidebarDetailTest, CollapseKeysAreStoredAndSurviveARestart)
{
    const QString shop = makeProject("Shop");
    addSession(shop, "One");
    addSession(QString(), "Two");
    RepositoriesSidebarDetail& repositories = showPanel();

    repositories.toggleExpanded(group(QString()));
    repositories.toggleExpanded(group(shop));
    repositories.toggleExpanded(group(shop));
    EXPECT_FALSE(repositories.isExpanded(group(QString())));
    EXPECT_TRUE(repositories.isExpanded(group(shop)));
    EXPECT_FALSE(shownTexts().contains("Two"));
    EXPECT_TRUE(shownTexts().contains("One"));

    const std::unique_ptr<UserDefaults> stored = storedDefaults();
    EXPECT_EQ(stored->stringListValue("ws.collapsedRepositoryPaths"), std::optional<QStringList>(QStringList{"__home__"}));
    StudioPreferences relaunched(*stored);
    EXPECT_EQ(relaunched.collapsedRepositoryPaths(), QStringList{"__home__"});
}

TEST_F(RepositoriesSidebarDetailTest, OpeningAChatShowsTheAgentPanelAndItsFolder)
{
    const QString shop = makeProject("Shop");
    addSession(shop, "Checkout");
    const ChatSessionRecord loose = addSession(QString(), "Loose");
    RepositoriesSidebarDetail& repositories = showPanel();
    prefs.setAgentPanelHidden(true);

    // A chat without a project listed in a named group opens that group's folder.
    ChatProjectGroup named = group(shop);
    repositories.openSession(loose, named);
    EXPECT_EQ(engine.live().currentSessionID(), std::optional<QUuid>(loose.id));
    EXPECT_TRUE(workspace.isOpenFolder(shop));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);
    EXPECT_FALSE(prefs.agentPanelHidden());
    EXPECT_EQ(storedDefaults()->boolValue("ws.agentPanelHidden"), std::optional<bool>(false));
    EXPECT_TRUE(repositories.isCurrent(loose));
}

TEST_F(RepositoriesSidebarDetailTest, DeclinedOrRefusedDeletionKeepsFolderAndChats)
{
    const QString shop = makeProject("Shop");
    const ChatSessionRecord chat = addSession(shop, "Checkout");
    RepositoriesSidebarDetail& repositories = showPanel();

    dialogs->allowQuestions = false;
    ASSERT_TRUE(SidebarMenu::trigger(repositories.groupMenu(group(shop)), "Delete from disk…"));
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs->alerts.isEmpty(); }));
    EXPECT_EQ(dialogs->alerts, QStringList{"Could not delete repository: ❌ Safety gate: delete cancelled"});
    EXPECT_EQ(dialogs->questions.size(), 1);
    EXPECT_TRUE(QFileInfo(shop).isDir());
    EXPECT_TRUE(storedSessionIDs().contains(chat.id));

    // A writable root is refused without a question.
    dialogs->alerts.clear();
    ChatProjectGroup root{DuziveInstallLayout::projectsRoot(), "Projects", {chat}};
    (void)repositories.deleteFromDisk(root);
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs->alerts.isEmpty(); }));
    EXPECT_TRUE(dialogs->alerts.first().startsWith("Could not delete repository: ❌ Safety gate: "));
    EXPECT_EQ(dialogs->questions.size(), 1);
    EXPECT_TRUE(storedSessionIDs().contains(chat.id));
    EXPECT_FALSE(repositories.isDeleting(root));
}

TEST_F(RepositoriesSidebarDetailTest, ConfirmedDeletionTakesChatsAndResetsOnlyTheOpenFolder)
{
    ProjectDiscovery::discoveryPaused.set(true);
    const QString open = makeProject("Open");
    const QString other = makeProject("Other");
    const ChatSessionRecord openChat = addSession(open, "A");
    const ChatSessionRecord otherChat = addSession(other, "B");
    const ChatSessionRecord kept = addSession(QString(), "C");
    openFolder(open);
    RepositoriesSidebarDetail& repositories = showPanel();
    dialogs->allowQuestions = true;

    (void)repositories.deleteFromDisk(group(other));
    ASSERT_TRUE(processEventsUntil([&] { return !storedSessionIDs().contains(otherChat.id); }));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(workspace.isOpenFolder(open));

    (void)repositories.deleteFromDisk(group(open));
    ASSERT_TRUE(processEventsUntil([&] { return !storedSessionIDs().contains(openChat.id); }));
    EXPECT_FALSE(QFileInfo::exists(open));
    EXPECT_FALSE(workspace.rootURL()); // the launch policy emptied the workspace
    EXPECT_TRUE(storedSessionIDs().contains(kept.id));
    EXPECT_TRUE(dialogs->alerts.isEmpty());
}

TEST_F(RepositoriesSidebarDetailTest, ChatDeletionsActAtOnce)
{
    const QString shop = makeProject("Shop");
    const ChatSessionRecord one = addSession(shop, "One");
    const ChatSessionRecord two = addSession(shop, "Two");
    const ChatSessionRecord home = addSession(QString(), "Home chat");
    RepositoriesSidebarDetail& repositories = showPanel();

    ASSERT_TRUE(SidebarMenu::trigger(repositories.sessionMenu(one), "Delete Chat"));
    EXPECT_FALSE(storedSessionIDs().contains(one.id));
    ASSERT_TRUE(SidebarMenu::trigger(repositories.groupMenu(group(shop)), "Delete all agents in repository"));
    EXPECT_FALSE(storedSessionIDs().contains(two.id));
    EXPECT_TRUE(storedSessionIDs().contains(home.id));
    ASSERT_TRUE(SidebarMenu::trigger(repositories.panelMenu(), "Clear All Chats"));
    EXPECT_FALSE(storedSessionIDs().contains(home.id));
    EXPECT_TRUE(dialogs->questions.isEmpty());
}

} // namespace
