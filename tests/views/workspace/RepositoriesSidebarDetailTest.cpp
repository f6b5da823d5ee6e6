/*
 * Checks the sidebar's repository list, which groups chats by project folder, from the pure filter
 * and row-building functions up to the shown panel. The panel tests store chats and records first,
 * build the panel, act through menus, rows or direct calls, then compare the visible labels and
 * rows with the stored sessions, preferences and folders. Deleting a folder asks a question and
 * finishes over the event loop, while deleting chats takes effect at once. The long-history tests
 * look only at rows inside the viewport, since the list does not show far-off rows.
 */
#include "views/workspace/RepositoriesSidebarDetail.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/projects/ProjectDiscovery.h"
#include "views/common/LazyRowColumn.h"
#include "views/workspace/SidebarListRow.h"
#include "SidebarFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class RepositoriesSidebarDetailTest : public SidebarFixture {
protected:
    std::unique_ptr<RepositoriesSidebarDetail> panel;

    // Chats and records are put in place before this call in the tests here. A second call would
    // replace the panel and leave the earlier reference dangling.
    RepositoriesSidebarDetail& showPanel()
    {
        panel = std::make_unique<RepositoriesSidebarDetail>(workspace, engine.live(), engine.sessions(), prefs);
        panel->resize(300, 600);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }
    // Looks among the filtered groups, so a group hidden by the filter counts as missing. An empty
    // path finds Home. A miss records a failure and returns an empty group instead of stopping the
    // test.
    ChatProjectGroup group(const QString& path) const
    {
        for (const ChatProjectGroup& g : panel->filteredGroups())
            if (g.projectPath == path)
                return g;
        ADD_FAILURE() << "no group " << path.toStdString();
        return {};
    }
    // Runs the event loop once before reading, so a change made just before the call can reach the
    // labels. Hidden and empty labels are left out, which lets a test compare the whole list.
    QStringList shownTexts() const
    {
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QLabel* label : panel->findChildren<QLabel*>())
            if (label->isVisibleTo(panel.get()) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }
    // The names of the group headers and chat rows inside the scroll area's visible part,
    // top down.
    QStringList visibleRows() const
    {
        // The list's new height reaches the scroll area over a few turns of the loop.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QWidget* viewport = panel->scrollArea()->viewport();
        QList<QPair<int, QString>> rows;
        for (const SidebarListRow* row : panel->findChildren<SidebarListRow*>()) {
            if (!row->isVisibleTo(panel.get()))
                continue;
            // In viewport coordinates being visible is a plain overlap of rectangles, so a row cut
            // by the upper or lower edge still counts.
            const QRect area(row->mapTo(viewport, QPoint(0, 0)), row->size());
            if (area.intersects(viewport->rect()))
                rows.append({area.top(), row->accessibleName()});
        }
        // findChildren() does not return rows in screen order, so they are sorted by their top
        // edge.
        std::sort(rows.begin(), rows.end());
        QStringList names;
        for (const auto& row : rows)
            names << row.second;
        return names;
    }
    // A null result means that no such row is shown, which is an expected answer for far-off
    // chats. The panel owns the row and may replace it, so the pointer should not be kept across a
    // change of the list.
    SidebarListRow* shownRow(const QString& name) const
    {
        for (SidebarListRow* row : panel->findChildren<SidebarListRow*>())
            if (row->isVisibleTo(panel.get()) && row->accessibleName() == name)
                return row;
        return nullptr;
    }
    // 200 chats in Home, "Chat 0" the newest, and a project of two.
    void addLongHistory()
    {
        QList<ChatSessionRecord> index;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Chat i was updated i + 1 minutes ago: Chat 0 one minute, Chat 199 two hundred minutes.
        // The empty project path places them in Home.
        for (int i = 0; i < 200; ++i) {
            const QDateTime updated = now.addSecs(-60 * (i + 1));
            index.append({QUuid::createUuid(), QString(), QStringLiteral("Chat %1").arg(i), updated, updated});
        }
        chats->setIndex(index);
        chats->saveIndex();
        const QString shop = makeProject("Shop");
        // By age alone these two would mix with Home's chats, since 30 and 90 seconds lie on
        // either side of Chat 0's 60. Their place at the top therefore shows that grouping comes
        // before age.
        addSession(shop, "Shop A", 30);
        addSession(shop, "Shop B", 90);
    }
};

TEST(RepositoriesFilter, KeepsWholeGroupsByNameOrChatTitle)
{
    const ChatSessionRecord login{QUuid::createUuid(), "/p/Shop", "Fix the Login page", {}, {}};
    const ChatSessionRecord other{QUuid::createUuid(), "/p/Shop", "Colours", {}, {}};
    const QList<ChatProjectGroup> groups{{"/p/Shop", "Shop", {login, other}}, {"/p/Weather", "Weather", {}},
                                         {QString(), "Home", {}}};
    // The query is trimmed and case is ignored, so blanks alone keep all three groups. "o" is
    // found in the names Shop and Home but not in Weather.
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
    // Only one of the two titles contains the query, yet both chats stay: a match keeps the group
    // whole.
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
    // This folder has no chats and is listed because of its record; Shop is listed because of its
    // chat alone.
    ProjectRegistry::shared().record("Pocket Calculator", calc, "apple_app", true);
    RepositoriesSidebarDetail& repositories = showPanel();

    QStringList names;
    for (const ChatProjectGroup& g : repositories.filteredGroups())
        names << g.displayName;
    // The recorded name is shown in place of the folder name Calc, and Home comes last.
    EXPECT_EQ(names, (QStringList{"Pocket Calculator", "Shop", "Home"}));
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains("No agents yet"));
    EXPECT_TRUE(texts.contains("Checkout flow"));
    // The ages come from the seconds given above: 120 is shown as 2m and 7200 as 2h.
    EXPECT_TRUE(texts.contains("2m"));
    EXPECT_TRUE(texts.contains("2h"));

    EXPECT_EQ(SidebarMenu::titles(repositories.groupMenu(group(shop))),
              (QStringList{"Open repository", "Show in Files", "New agent", "-", "Delete all agents in repository",
                           "Remove from project list", "Delete from disk…"}));
    // With no chats in the group, the entry that deletes its agents is absent.
    EXPECT_EQ(SidebarMenu::titles(repositories.groupMenu(group(calc))),
              (QStringList{"Open repository", "Show in Files", "New agent", "-", "Remove from project list",
                           "Delete from disk…"}));
    // Home has no folder, so only the actions on chats remain.
    EXPECT_EQ(SidebarMenu::titles(repositories.groupMenu(group(QString()))),
              (QStringList{"New agent", "-", "Delete all agents in repository"}));

    repositories.filterButton()->click();
    EXPECT_TRUE(repositories.filterField()->isVisible());
    repositories.filterField()->setText("checkout");
    ASSERT_EQ(repositories.filteredGroups().size(), 1);
    EXPECT_EQ(repositories.filteredGroups().first().displayName, "Shop");
    // The second click also drops the filter text, which brings all three groups back.
    repositories.filterButton()->click();
    EXPECT_EQ(repositories.filteredGroups().size(), 3);
}

TEST_F(RepositoriesSidebarDetailTest, CollapseKeysAreStoredAndSurviveARestart)
{
    const QString shop = makeProject("Shop");
    addSession(shop, "One");
    addSession(QString(), "Two");
    RepositoriesSidebarDetail& repositories = showPanel();

    // Home is toggled once and ends collapsed; Shop is toggled twice and ends expanded again, so
    // it must leave no key in the stored list.
    repositories.toggleExpanded(group(QString()));
    repositories.toggleExpanded(group(shop));
    repositories.toggleExpanded(group(shop));
    EXPECT_FALSE(repositories.isExpanded(group(QString())));
    EXPECT_TRUE(repositories.isExpanded(group(shop)));
    EXPECT_FALSE(shownTexts().contains("Two"));
    EXPECT_TRUE(shownTexts().contains("One"));

    const std::unique_ptr<UserDefaults> stored = storedDefaults();
    // Only collapsed groups are stored. Home has an empty path and needs a key of its own.
    EXPECT_EQ(stored->stringListValue("ws.collapsedRepositoryPaths"), std::optional<QStringList>(QStringList{"__home__"}));
    // New preferences over the stored defaults play the restart: nothing held in memory by the
    // first object can help here.
    StudioPreferences relaunched(*stored);
    EXPECT_EQ(relaunched.collapsedRepositoryPaths(), QStringList{"__home__"});
}

TEST_F(RepositoriesSidebarDetailTest, OpeningAChatShowsTheAgentPanelAndItsFolder)
{
    const QString shop = makeProject("Shop");
    addSession(shop, "Checkout");
    const ChatSessionRecord loose = addSession(QString(), "Loose");
    RepositoriesSidebarDetail& repositories = showPanel();
    // Hidden beforehand, so the check below proves that opening a chat brings the panel back.
    prefs.setAgentPanelHidden(true);

    // A chat without a project listed in a named group opens that group's folder.
    ChatProjectGroup named = group(shop);
    // The chat's own project path is empty, so the folder can only come from the group passed with
    // it.
    repositories.openSession(loose, named);
    EXPECT_EQ(engine.live().currentSessionID(), std::optional<QUuid>(loose.id));
    EXPECT_TRUE(workspace.isOpenFolder(shop));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);
    EXPECT_FALSE(prefs.agentPanelHidden());
    // Read back from the store as well, since a change in memory alone would be lost at the next
    // start.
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
    // Built by hand to point at the folder that holds the projects. It carries a real chat, so a
    // refusal that still dropped the chats would be noticed.
    ChatProjectGroup root{DuziveInstallLayout::projectsRoot(), "Projects", {chat}};
    (void)repositories.deleteFromDisk(root);
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs->alerts.isEmpty(); }));
    EXPECT_TRUE(dialogs->alerts.first().startsWith("Could not delete repository: ❌ Safety gate: "));
    // Still the one question from the first half: this refusal comes before the user is asked.
    EXPECT_EQ(dialogs->questions.size(), 1);
    EXPECT_TRUE(storedSessionIDs().contains(chat.id));
    // A refusal must also end the deleting state, or the group would go on counting as being
    // deleted.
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
    // The wait is for the chat's removal, and the folder must already be gone at that point.
    ASSERT_TRUE(processEventsUntil([&] { return !storedSessionIDs().contains(otherChat.id); }));
    EXPECT_FALSE(QFileInfo::exists(other));
    // Deleting another project leaves the open folder alone; the second deletion below takes the
    // open one.
    EXPECT_TRUE(workspace.isOpenFolder(open));

    (void)repositories.deleteFromDisk(group(open));
    ASSERT_TRUE(processEventsUntil([&] { return !storedSessionIDs().contains(openChat.id); }));
    EXPECT_FALSE(QFileInfo::exists(open));
    EXPECT_FALSE(workspace.rootURL()); // the launch policy emptied the workspace
    // The Home chat belongs to no folder and outlives both deletions.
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
    // No wait stands between the action and this check, so the stored list must be up to date when
    // the action returns.
    EXPECT_FALSE(storedSessionIDs().contains(one.id));
    ASSERT_TRUE(SidebarMenu::trigger(repositories.groupMenu(group(shop)), "Delete all agents in repository"));
    EXPECT_FALSE(storedSessionIDs().contains(two.id));
    EXPECT_TRUE(storedSessionIDs().contains(home.id));
    ASSERT_TRUE(SidebarMenu::trigger(repositories.panelMenu(), "Clear All Chats"));
    EXPECT_FALSE(storedSessionIDs().contains(home.id));
    // Unlike deleting a folder, none of the three chat deletions asks first.
    EXPECT_TRUE(dialogs->questions.isEmpty());
}

TEST(RepositoriesRows, FlattenInOrderAndCarryOverOnlyUnchangedRows)
{
    const ChatSessionRecord a{QUuid::createUuid(), "/p/Shop", "A", {}, {}};
    const ChatSessionRecord b{QUuid::createUuid(), "/p/Shop", "B", {}, {}};
    const ChatSessionRecord h{QUuid::createUuid(), QString(), "H", {}, {}};
    const QList<ChatProjectGroup> groups{{"/p/Shop", "Shop", {a, b}}, {"/p/Empty", "Empty", {}}, {QString(), "Home", {h}}};
    QSet<QString> collapsed;
    QUuid current = a.id;
    // The row builder gets its changing state through these callbacks. Two of them capture by
    // reference, so changing collapsed or current alters the next of() call while lists already
    // built keep their old looks.
    RepositoriesSidebarRows::Looks looks;
    looks.expanded = [&](const ChatProjectGroup& g) { return !collapsed.contains(g.projectPath); };
    looks.deleting = [](const ChatProjectGroup&) { return false; };
    looks.current = [&](const ChatSessionRecord& s) { return s.id == current; };
    // A fixed age keeps the clock from making two otherwise equal rows differ.
    looks.age = [](const ChatSessionRecord&) { return QStringLiteral("1m"); };
    using Kind = RepositoriesSidebarRows::Kind;
    // Rows hold positions, not names: group indexes the group list and session indexes the chats
    // of that group. The lookup goes through groups, so it suits only rows built from that list,
    // or the single row for an empty one.
    auto shape = [&](const QList<RepositoriesSidebarRows::Row>& rows) {
        QStringList out;
        for (const auto& row : rows) {
            switch (row.kind) {
            case Kind::group: out << "[" + groups.at(row.group).displayName + "]"; break;
            case Kind::session: out << groups.at(row.group).sessions.at(row.session).title; break;
            case Kind::noAgents: out << "none"; break;
            case Kind::noRepositories: out << "no repositories"; break;
            }
        }
        return out;
    };

    const auto before = RepositoriesSidebarRows::of(groups, looks);
    EXPECT_EQ(shape(before), (QStringList{"[Shop]", "A", "B", "[Empty]", "none", "[Home]", "H"}));
    EXPECT_EQ(shape(RepositoriesSidebarRows::of({}, looks)), QStringList{"no repositories"});

    // Another chat becomes current: the two rows that show it are made again.
    current = b.id;
    const auto moved = RepositoriesSidebarRows::of(groups, looks);
    // Entry i tells which old row can serve as new row i, with -1 for a row to be made anew. A
    // loses the current mark and B gains it, so positions 1 and 2 are -1 and the rest keep their
    // places.
    EXPECT_EQ(RepositoriesSidebarRows::carriedOver(before, moved), (QList<qsizetype>{0, -1, -1, 3, 4, 5, 6}));

    // A collapsed group loses its rows and its header changes; the others move up.
    collapsed.insert("/p/Shop");
    const auto shut = RepositoriesSidebarRows::of(groups, looks);
    EXPECT_EQ(shape(shut), (QStringList{"[Shop]", "[Empty]", "none", "[Home]", "H"}));
    // The Shop header is new because its expanded state changed. Rows A and B are gone, so the
    // Empty header, now at 1, comes from 3 and the last row, now at 4, from 6.
    EXPECT_EQ(RepositoriesSidebarRows::carriedOver(moved, shut), (QList<qsizetype>{-1, 3, 4, 5, 6}));

    // A group whose chats changed gets a new header: its menu acts on its chats.
    QList<ChatProjectGroup> fewer = groups;
    // Changes the copy only; groups keeps its chat, as Qt's lists detach on write.
    fewer[2].sessions.clear();
    EXPECT_EQ(RepositoriesSidebarRows::carriedOver(shut, RepositoriesSidebarRows::of(fewer, looks)),
              (QList<qsizetype>{0, 1, 2, -1, -1}));
}

TEST_F(RepositoriesSidebarDetailTest, ALongHistoryShowsItsChatsInOrderWhileScrolling)
{
    addLongHistory();
    RepositoriesSidebarDetail& repositories = showPanel();
    QScrollBar* bar = repositories.scrollArea()->verticalScrollBar();

    // Groups in order (the project first, Home last), each group's chats newest first.
    QStringList top = visibleRows();
    // The loop and the comparison below need at least these six rows, so a viewport that is too
    // short fails here with a clear cause.
    ASSERT_GE(top.size(), 6);
    EXPECT_EQ(top.mid(0, 6), (QStringList{"Shop", "Shop A", "Shop B", "Home", "Chat 0", "Chat 1"}));
    // The four rows before it are Shop, its two chats and the Home header, so row 4 is Chat 0 and
    // row 9 would be Chat 5.
    for (qsizetype i = 4; i < top.size(); ++i)
        EXPECT_EQ(top.at(i), QStringLiteral("Chat %1").arg(i - 4));
    // At the top of the list the oldest chat is far below the view and has no shown row.
    EXPECT_EQ(shownRow("Chat 199"), nullptr);

    // Every chat is reachable: the end of the list shows the oldest, still in order.
    bar->setValue(bar->maximum());
    const QStringList bottom = visibleRows();
    ASSERT_FALSE(bottom.isEmpty());
    EXPECT_EQ(bottom.last(), "Chat 199");
    // Counts back from the last row: with 20 visible rows, row 1 must be Chat 200 - 20 + 1 = 181
    // and row 19 Chat 199.
    for (qsizetype i = 1; i < bottom.size(); ++i)
        EXPECT_EQ(bottom.at(i), QStringLiteral("Chat %1").arg(200 - bottom.size() + i)) << i;

    // A chat found by scrolling opens on a click and its row shows it is the open one.
    SidebarListRow* row = shownRow("Chat 199");
    ASSERT_NE(row, nullptr);
    row->click();
    // The row is looked up again on each try, because making a chat current can replace its row
    // and leave the clicked pointer stale.
    ASSERT_TRUE(processEventsUntil([&] {
        SidebarListRow* shown = shownRow("Chat 199");
        return shown && shown->fill() != QColor(Qt::transparent);
    }));
    // Relies on Chat 199 standing at position 199 of the index, so Shop's two chats must not come
    // before it there.
    EXPECT_EQ(engine.live().currentSessionID(), chats->index().at(199).id);
    bar->setValue(0);
    EXPECT_EQ(visibleRows().mid(0, 6), (QStringList{"Shop", "Shop A", "Shop B", "Home", "Chat 0", "Chat 1"}));
    // The open chat's fill must not show on another row after scrolling back.
    EXPECT_EQ(shownRow("Chat 0")->fill(), QColor(Qt::transparent));
}

TEST_F(RepositoriesSidebarDetailTest, FilteringAndCollapsingALongHistoryShowTheRightRows)
{
    addLongHistory();
    RepositoriesSidebarDetail& repositories = showPanel();
    QScrollBar* bar = repositories.scrollArea()->verticalScrollBar();
    // Starts from the middle of the long list, so a filter that leaves three rows must also bring
    // the view back to them.
    bar->setValue(bar->maximum() / 2);

    repositories.setFilterText("shop b");
    EXPECT_EQ(visibleRows(), (QStringList{"Shop", "Shop A", "Shop B"}));
    repositories.setFilterText("chat 150");
    // The query names a single chat, yet Home keeps all 200 and is shown from its header, not from
    // the chat that matched.
    const QStringList home = visibleRows();
    ASSERT_GE(home.size(), 3);
    EXPECT_EQ(home.mid(0, 3), (QStringList{"Home", "Chat 0", "Chat 1"}));
    repositories.setFilterText(QString());

    repositories.toggleExpanded(group(QString()));
    // Collapsing Home takes away its 200 rows and leaves its header, so the list shrinks to four.
    EXPECT_EQ(visibleRows(), (QStringList{"Shop", "Shop A", "Shop B", "Home"}));
    repositories.toggleExpanded(group(QString()));
    EXPECT_EQ(visibleRows().mid(0, 4), (QStringList{"Shop", "Shop A", "Shop B", "Home"}));
    // After expanding again the scroll range must have grown back to the full length, or its end
    // would stop short of the oldest chat.
    bar->setValue(bar->maximum());
    EXPECT_EQ(visibleRows().last(), "Chat 199");
}

} // namespace
