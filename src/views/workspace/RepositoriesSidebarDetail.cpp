/*
 * Shows chat sessions grouped by repository in a lazily built column, with a text filter,
 * collapsible groups and menus for opening and deleting. Signals from the chat index, project
 * registry, preferences and live state, and local changes such as the filter, lead to rebuild(),
 * which stores the filtered groups and a flat list of rows pointing into them by index. The column
 * then calls makeRow() with an index into that list, so m_groups and m_rowList must come from the
 * same pass. Actions go to the chat commands, workspace or preferences and never edit rows
 * directly.
 */
#include "views/workspace/RepositoriesSidebarDetail.h"

#include "services/chat/ChatSessionStore.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/sessions/ChatHistoryCommands.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "platform/Desktop.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelHeader.h"
#include "views/common/LazyRowColumn.h"
#include "views/workspace/DuziveContextActions.h"
#include "views/workspace/SidebarListRow.h"
#include "views/workspace/SidebarParts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

RepositoriesSidebarDetail::RepositoriesSidebarDetail(WorkspaceStore& workspace, const LiveState& live,
                                                     ChatHistoryCommands& chats, StudioPreferences& prefs,
                                                     QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_live(live), m_chats(chats), m_prefs(prefs)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 8);
    header->setSpacing(8);
    header->addWidget(SidebarParts::label(QStringLiteral("Repositories"), StudioFonts::subheadline(QFont::Medium),
                                  StudioTheme::muted(), this));
    header->addStretch(1);
    m_filterButton = SidebarParts::headerButton(QStringLiteral("line.3.horizontal.decrease"),
                                                QStringLiteral("Filter repositories"), this);
    QToolButton* openFolder = SidebarParts::headerButton(QStringLiteral("folder.badge.plus"),
                                                         QStringLiteral("Open folder as repository"), this);
    QToolButton* newAgent =
        SidebarParts::headerButton(QStringLiteral("plus"), QStringLiteral("New agent in current repository"), this);
    for (QToolButton* button : {m_filterButton, openFolder, newAgent})
        header->addWidget(button);
    column->addLayout(header);

    // The filter field itself is made when the button first asks for it.
    m_filterRow = new QHBoxLayout;
    m_filterRow->setContentsMargins(12, 0, 12, 8);
    column->addLayout(m_filterRow);

    const SidebarParts::ScrollList scroll = SidebarParts::scrollList(this, 4, 12);
    m_scroll = scroll.area;
    LazyRowColumn::Rows rows;
    // Both callbacks look the index up in m_rowList at the time of the call, so they follow each
    // rebuild without being set again.
    rows.make = [this](qsizetype index) { return makeRow(index); };
    // Heights used before a row's widget exists. The first group has 28 and later ones 30, the
    // difference being the 2-point top margin groupHeader() gives every group but the first. These
    // numbers need to follow any change of font or margin in the row builders.
    rows.estimate = [this](qsizetype index) {
        switch (m_rowList.at(index).kind) {
        case RepositoriesSidebarRows::Kind::session:
            return 31;
        case RepositoriesSidebarRows::Kind::group:
            return m_rowList.at(index).group == 0 ? 28 : 30;
        default:
            return 23;
        }
    };
    m_column = new LazyRowColumn(*m_scroll, 2, std::move(rows), scroll.list);
    scroll.rows->addWidget(m_column);
    scroll.rows->addStretch(1);
    column->addWidget(scroll.area, 1);

    connect(m_filterButton, &QToolButton::clicked, this, &RepositoriesSidebarDetail::toggleFilterField);
    connect(openFolder, &QToolButton::clicked, this, &RepositoriesSidebarDetail::openFolderAsRepository);
    connect(newAgent, &QToolButton::clicked, this, &RepositoriesSidebarDetail::newAgentInCurrentRepository);

    // Collapsing a group or switching chats changes no row by itself; the preference or live-state
    // signal brings the rebuild. Handlers elsewhere in this class rely on these connections to
    // show their effect.
    connect(&store(), &ChatSessionStore::indexChanged, this, [this] { m_rebuild.request(); });
    connect(&ProjectRegistry::shared(), &ProjectRegistry::projectsChanged, this, [this] { m_rebuild.request(); });
    connect(&m_prefs, &StudioPreferences::collapsedRepositoryPathsChanged, this, [this] { m_rebuild.request(); });
    connect(&m_live, &LiveState::currentSessionIDChanged, this, [this] { m_rebuild.request(); });
    rebuild();
}

void RepositoriesSidebarDetail::toggleFilterField()
{
    // Made at most once: later clicks only show or hide the same field, so its textChanged
    // connection is never doubled.
    if (!m_filterField) {
        m_filterField = new QLineEdit(this);
        m_filterField->setPlaceholderText(QStringLiteral("Filter"));
        m_filterField->setClearButtonEnabled(true);
        // Hidden explicitly, so that the isHidden() test below reads true and the first click
        // shows the new field.
        m_filterField->hide();
        m_filterRow->addWidget(m_filterField);
        connect(m_filterField, &QLineEdit::textChanged, this, &RepositoriesSidebarDetail::setFilterText);
    }
    // The filter field shows while the button is on; hiding it clears the filter.
    const bool show = m_filterField->isHidden();
    m_filterField->setVisible(show);
    if (show)
        m_filterField->setFocus();
    else
        m_filterField->clear();
}

ChatSessionStore& RepositoriesSidebarDetail::store() const
{
    return m_chats.sessionStore();
}

QList<ChatProjectGroup> RepositoriesSidebarDetail::filterGroups(const QList<ChatProjectGroup>& groups,
                                                                const QString& filterText)
{
    // Spaces around the text and letter case do not count: " Foo " searches for "foo". Text made
    // only of spaces counts as no filter.
    const QString query = filterText.trimmed().toLower();
    if (query.isEmpty())
        return groups;
    QList<ChatProjectGroup> kept;
    for (const ChatProjectGroup& group : groups) {
        // One match, in the group's name or any chat title, keeps the group with all its sessions.
        // With "foo", a group "Tools" holding "Fix foo" and "Other" still lists both chats. The
        // loop stops at the first match.
        bool matches = group.displayName.toLower().contains(query);
        for (qsizetype i = 0; !matches && i < group.sessions.size(); ++i)
            matches = group.sessions.at(i).title.toLower().contains(query);
        if (matches)
            kept.append(group);
    }
    return kept;
}

QString RepositoriesSidebarDetail::collapseKey(const ChatProjectGroup& group)
{
    // Chats without a project have an empty path, which gets a key of its own so that their group
    // can be collapsed and remembered like the others.
    return group.projectPath.isEmpty() ? QStringLiteral("__home__") : group.projectPath;
}

QList<ChatProjectGroup> RepositoriesSidebarDetail::filteredGroups() const
{
    return filterGroups(store().repositoryGroups(), m_filterText);
}

bool RepositoriesSidebarDetail::isExpanded(const ChatProjectGroup& group) const
{
    // Only collapsed groups are stored, so a repository seen for the first time starts expanded.
    return !m_prefs.collapsedRepositoryPaths().contains(collapseKey(group));
}

bool RepositoriesSidebarDetail::isCurrent(const ChatSessionRecord& session) const
{
    return m_live.currentSessionID() == session.id;
}

bool RepositoriesSidebarDetail::isDeleting(const ChatProjectGroup& group) const
{
    // Keyed by path, which deleteFromDisk() adds and removes. groupMenu() offers that deletion
    // only to groups with a folder, so the empty path is not marked from there.
    return m_deleting.contains(group.projectPath);
}

void RepositoriesSidebarDetail::setFilterText(const QString& text)
{
    // Setting the same text again costs no rebuild.
    if (m_filterText == text)
        return;
    m_filterText = text;
    m_rebuild.request();
}

void RepositoriesSidebarDetail::toggleExpanded(const ChatProjectGroup& group)
{
    QStringList keys = m_prefs.collapsedRepositoryPaths();
    const QString key = collapseKey(group);
    if (keys.contains(key))
        keys.removeAll(key);
    else
        keys.append(key);
    m_prefs.setCollapsedRepositoryPaths(keys);
}

void RepositoriesSidebarDetail::openFolderAsRepository()
{
    m_workspace.pickFolder();
    m_workspace.selectPanel(SidebarPanel::chats);
}

void RepositoriesSidebarDetail::newAgentInCurrentRepository()
{
    // The project for the new chat is worked out from the live chat's project and the workspace
    // root together. The index is loaded again afterwards, as after the other chat actions here.
    m_chats.startNewChat(ChatPanelHeader::newChatProjectPath(m_live.activeChatProjectPath(), m_workspace.rootURL()));
    store().loadIndex();
}

void RepositoriesSidebarDetail::openSession(const ChatSessionRecord& session, const ChatProjectGroup& group)
{
    // The session's own project wins. A session without one is loaded with no project path, and
    // the group's folder is opened instead if it has one; in the group without a path, the
    // workspace's folder is left unchanged.
    if (!session.projectPath.isEmpty()) {
        m_chats.loadChatSession(session.id, session.projectPath);
        m_workspace.openProjectFolder(session.projectPath, false, false);
    } else {
        m_chats.loadChatSession(session.id, std::nullopt);
        if (!group.projectPath.isEmpty())
            m_workspace.openProjectFolder(group.projectPath, false, false);
    }
    m_workspace.selectPanel(SidebarPanel::chats);
    // A chat opened while the agent panel is hidden would not be seen, so the panel is brought
    // back. The test avoids writing a preference that already has the right value.
    if (m_prefs.agentPanelHidden())
        m_prefs.setAgentPanelHidden(false);
    store().loadIndex();
}

// The index is not loaded here; the caller does that once after the whole batch rather than once
// per chat.
void RepositoriesSidebarDetail::deleteSessions(const QList<QUuid>& ids)
{
    for (const QUuid& id : ids)
        m_chats.deleteChatSession(id);
}

// The group is a by-value copy held in the coroutine's frame: m_groups may be replaced by a
// rebuild during the wait, and a reference into it would dangle.
QCoro::Task<> RepositoriesSidebarDetail::deleteFromDisk(ChatProjectGroup group)
{
    // The stores outlive this panel, which may be gone when the removal ends.
    QPointer<RepositoriesSidebarDetail> self(this);
    ChatHistoryCommands& sessions = m_chats;
    WorkspaceStore& workspace = m_workspace;
    ChatSessionStore& chats = store();
    // The chats to delete are fixed before the wait, so one started in this repository during the
    // removal is not in the list.
    QList<QUuid> ids;
    for (const ChatSessionRecord& session : group.sessions)
        ids.append(session.id);

    m_deleting.insert(group.projectPath);
    m_rebuild.request();
    // Everything after this wait uses the local references; the panel's own members are reached
    // only through self.
    const ToolResult deleted = co_await ProjectRegistry::shared().deleteFromDiskInBackground(group.projectPath, false);
    if (self) {
        self->m_deleting.remove(group.projectPath);
        self->m_rebuild.request();
    }
    // A failed removal ends here, before any chat is deleted, so the history is lost only together
    // with the folder.
    if (!deleted.ok) {
        DuziveContextActions::showErrorAlert(QStringLiteral("Could not delete repository"), deleted.text);
        co_return;
    }
    // as_const keeps the range-for from detaching, and so possibly copying, the Qt list.
    for (const QUuid& id : std::as_const(ids))
        sessions.deleteChatSession(id);
    // Only a workspace showing the deleted folder is moved on; with another project open it stays
    // put.
    if (workspace.isOpenFolder(group.projectPath))
        workspace.applyLaunchProjectPolicy();
    chats.loadIndex();
    ProjectRegistry::shared().refresh();
}

SidebarMenu::Items RepositoriesSidebarDetail::panelMenu()
{
    QPointer<RepositoriesSidebarDetail> self(this);
    return {{QStringLiteral("Clear All Chats"), true, [self] {
                 if (!self)
                     return;
                 self->m_chats.clearAllChats();
                 self->store().loadIndex();
             }}};
}

SidebarMenu::Items RepositoriesSidebarDetail::groupMenu(const ChatProjectGroup& group)
{
    QPointer<RepositoriesSidebarDetail> self(this);
    const QString path = group.projectPath;
    // A group without a path has no folder to open, reveal, unlist or delete, so its menu keeps
    // only the new agent entry and, when it has chats, their deletion.
    const bool hasFolder = !path.isEmpty();
    SidebarMenu::Items items;
    if (hasFolder) {
        items.append({QStringLiteral("Open repository"), false, [self, path] {
                          if (self)
                              self->m_workspace.openProjectFolder(path, true, false);
                      }});
        items.append({PlatformWords::revealInFileManager(), false,
                      [path] { Desktop::reveal(WorkspaceBoundaryGuard::normalizeWorkspacePath(path)); }});
    }
    items.append({QStringLiteral("New agent"), false, [self, path] {
                      if (!self)
                          return;
                      // An empty path is passed on as nullopt, meaning no project, rather than as
                      // a project whose path is "".
                      self->m_chats.startNewChat(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
                      self->store().loadIndex();
                  }});
    items.append(SidebarMenuItem::divider());
    if (!group.sessions.isEmpty()) {
        // The ids are copied when the menu is built. As the filter keeps whole groups, they cover
        // every chat of the group, including those whose titles do not match the filter.
        QList<QUuid> ids;
        for (const ChatSessionRecord& session : group.sessions)
            ids.append(session.id);
        items.append({QStringLiteral("Delete all agents in repository"), true, [self, ids] {
                          if (!self)
                              return;
                          self->deleteSessions(ids);
                          self->store().loadIndex();
                      }});
    }
    if (hasFolder) {
        items.append({QStringLiteral("Remove from project list"), false,
                      [path] { ProjectRegistry::shared().removeFromList(path); }});
        items.append({QStringLiteral("Delete from disk…"), true, [self, group] {
                          // The deleting state is read at the click, so choosing this from a menu
                          // opened earlier cannot start the same removal twice.
                          if (self && !self->isDeleting(group))
                              (void)self->deleteFromDisk(group);
                      }});
    }
    return items;
}

SidebarMenu::Items RepositoriesSidebarDetail::sessionMenu(const ChatSessionRecord& session)
{
    QPointer<RepositoriesSidebarDetail> self(this);
    const QUuid id = session.id;
    return {{QStringLiteral("Delete Chat"), true, [self, id] {
                 if (!self)
                     return;
                 self->m_chats.deleteChatSession(id);
                 self->store().loadIndex();
             }}};
}

void RepositoriesSidebarDetail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Another program may have changed the history; a long one is read on the pool.
    (void)store().refreshIndex();
}

void RepositoriesSidebarDetail::contextMenuEvent(QContextMenuEvent* event)
{
    // Reached by right-clicks that no child widget has accepted, since Qt passes an ignored
    // context-menu event up to the parent.
    SidebarMenu::popup(panelMenu(), this, event->globalPos());
}

void RepositoriesSidebarDetail::rebuild()
{
    RepositoriesSidebarRows::Looks looks;
    looks.expanded = [this](const ChatProjectGroup& group) { return isExpanded(group); };
    looks.deleting = [this](const ChatProjectGroup& group) { return isDeleting(group); };
    looks.current = [this](const ChatSessionRecord& session) { return isCurrent(session); };
    // One instant is taken for the whole pass, so every age in it is measured against the same
    // clock reading.
    looks.age = [now = QDateTime::currentDateTimeUtc()](const ChatSessionRecord& session) {
        return ChatSessionStore::relativeTime(session.updatedAt, now);
    };
    // The new rows refer to groups and sessions by position, so m_groups is set before they are
    // made and must not change until the next pass.
    m_groups = filteredGroups();
    QList<RepositoriesSidebarRows::Row> next = RepositoriesSidebarRows::of(m_groups, looks);
    // The comparison needs the old rows and the new ones together, so it comes before m_rowList is
    // overwritten.
    const QList<qsizetype> kept = RepositoriesSidebarRows::carriedOver(m_rowList, next);
    m_rowList = std::move(next);
    // The lambda borrows the local list by reference and is valid only until this function
    // returns.
    m_column->setRows(m_rowList.size(), [&kept](qsizetype index) { return kept.at(index); });
}

QWidget* RepositoriesSidebarDetail::makeRow(qsizetype index)
{
    // The index must be below the size of m_rowList, as at() does not accept others. The widgets
    // are made without a parent and handed to the column that asked for them.
    const RepositoriesSidebarRows::Row& row = m_rowList.at(index);
    switch (row.kind) {
    case RepositoriesSidebarRows::Kind::noRepositories: {
        QLabel* none = SidebarParts::label(QStringLiteral("No repositories yet"), StudioFonts::caption(), StudioTheme::muted(), nullptr);
        none->setContentsMargins(12, 0, 12, 0);
        return none;
    }
    case RepositoriesSidebarRows::Kind::group:
        return groupHeader(m_groups.at(row.group), row.group == 0);
    case RepositoriesSidebarRows::Kind::session:
        return sessionRow(m_groups.at(row.group).sessions.at(row.session), m_groups.at(row.group));
    case RepositoriesSidebarRows::Kind::noAgents: {
        QLabel* none = SidebarParts::label(QStringLiteral("No agents yet"), StudioFonts::caption(),
                                           StudioTheme::withOpacity(StudioTheme::muted(), 0.75), nullptr);
        none->setContentsMargins(36, 4, 0, 4);
        return none;
    }
    }
    return nullptr;
}

QWidget* RepositoriesSidebarDetail::groupHeader(const ChatProjectGroup& group, bool first)
{
    // Groups stand 4 points apart, the rows of a group 2.
    auto* holder = new QWidget;
    auto* outer = new QVBoxLayout(holder);
    // The 2 points here add to the column's spacing of 2 to make 4 between groups; the first group
    // needs no gap above it.
    outer->setContentsMargins(0, first ? 0 : 2, 0, 0);
    outer->setSpacing(0);
    auto* header = new SidebarListRow(holder);
    outer->addWidget(header);
    header->setAccessibleName(group.displayName);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    QLabel* chevron = SidebarParts::symbol(isExpanded(group) ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                  StudioTheme::muted(), 9, header);
    chevron->setFixedWidth(12);
    row->addWidget(chevron);
    row->addWidget(SidebarParts::symbol(QStringLiteral("folder"), StudioTheme::muted(), 12, header));
    row->addWidget(SidebarParts::label(group.displayName, StudioFonts::system(13, QFont::Medium), StudioTheme::primaryText(), header));
    row->addStretch(1);
    if (isDeleting(group))
        row->addWidget(SidebarParts::label(QStringLiteral("Deleting…"), StudioFonts::caption(), StudioTheme::muted(), header));
    // The group is captured by value, because the next rebuild replaces m_groups while this row
    // may still exist.
    connect(header, &SidebarListRow::clicked, this, [this, group] { toggleExpanded(group); });
    QPointer<RepositoriesSidebarDetail> self(this);
    header->setMenuProvider([self, group] { return self ? self->groupMenu(group) : SidebarMenu::Items(); });
    return holder;
}

QWidget* RepositoriesSidebarDetail::sessionRow(const ChatSessionRecord& session, const ChatProjectGroup& group)
{
    const bool current = isCurrent(session);
    auto* holder = new QWidget;
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(22, 0, 8, 0);
    auto* rowButton = new SidebarListRow(holder);
    rowButton->setAccessibleName(session.title);
    // White at 20 of 255, about 8 percent, lightens the current chat's row; the others are given a
    // transparent fill.
    rowButton->setFill(current ? QColor(255, 255, 255, 20) : QColor(Qt::transparent));
    auto* row = new QHBoxLayout(rowButton);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    QLabel* grip = SidebarParts::symbol(QStringLiteral("line.3.horizontal"), StudioTheme::withOpacity(StudioTheme::muted(), 0.5),
                               10, rowButton);
    grip->setFixedWidth(14);
    row->addWidget(grip);
    QLabel* title = SidebarParts::label(session.title, StudioFonts::system(13),
                                current ? StudioTheme::primaryText() : StudioTheme::muted(), rowButton);
    title->setMinimumWidth(0);
    // The title's own width is ignored and it takes what is left, so a long title is cut while the
    // age stays in view at the right.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    row->addSpacing(4);
    row->addWidget(SidebarParts::label(ChatSessionStore::relativeTime(session.updatedAt), StudioFonts::caption(),
                               StudioTheme::muted(), rowButton));
    outer->addWidget(rowButton);
    // The group goes along with the session because openSession() falls back on the group's folder
    // when the session has no project path.
    connect(rowButton, &SidebarListRow::clicked, this, [this, session, group] { openSession(session, group); });
    QPointer<RepositoriesSidebarDetail> self(this);
    rowButton->setMenuProvider([self, session] { return self ? self->sessionMenu(session) : SidebarMenu::Items(); });
    return holder;
}
