#pragma once

#include "services/chat/ChatProjectGroup.h"
#include "services/chat/ChatSessionRecord.h"
#include "views/common/CoalescedCall.h"
#include "views/workspace/RepositoriesSidebarRows.h"
#include "views/workspace/SidebarMenu.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

class ChatHistoryCommands;
class ChatSessionStore;
class LazyRowColumn;
class LiveState;
class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QToolButton;
class StudioPreferences;
class WorkspaceStore;

// The Repositories panel: the stored chats ("agents") grouped by project folder
// ("repository"), each group collapsible, with the menus that open, start, delete and
// unlist. It holds no data: the groups are the chat store's, the collapsed groups the
// preferences' ("ws.collapsedRepositoryPaths"). The filter field (behind the filter
// button) keeps the groups whose name or a chat title holds the text.
//
// "Delete from disk…" deletes the folder first (the safety gate asks, the removal runs on
// the work pool) and the group's chats only once the folder is gone: a declined, refused
// or failed deletion keeps both.
//
// A history of a thousand chats is one long list: only the rows near the visible part
// have widgets, and a row whose text and state are unchanged keeps its widget when the
// list is made again.
class RepositoriesSidebarDetail : public QWidget {
    Q_OBJECT
public:
    // `live`: the open chat; `chats`: what the menus and a tap ask of the chat sessions.
    RepositoriesSidebarDetail(WorkspaceStore& workspace, const LiveState& live, ChatHistoryCommands& chats,
                              StudioPreferences& prefs, QWidget* parent = nullptr);

    // The groups kept by `filterText`: all when it is blank, else those whose name or one
    // of whose chat titles holds it (ignoring case), whole and in order.
    static QList<ChatProjectGroup> filterGroups(const QList<ChatProjectGroup>& groups, const QString& filterText);
    // The key under which a group is remembered collapsed: "__home__" for Home.
    static QString collapseKey(const ChatProjectGroup& group);

    // What the panel shows now.
    QList<ChatProjectGroup> filteredGroups() const;
    bool isExpanded(const ChatProjectGroup& group) const;
    bool isCurrent(const ChatSessionRecord& session) const;
    // Whether the group's folder is being deleted now.
    bool isDeleting(const ChatProjectGroup& group) const;
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString& text);

    SidebarMenu::Items panelMenu();
    SidebarMenu::Items groupMenu(const ChatProjectGroup& group);
    SidebarMenu::Items sessionMenu(const ChatSessionRecord& session);

    // The header's buttons and a tap on a group or a chat.
    void toggleExpanded(const ChatProjectGroup& group);
    void openFolderAsRepository();
    void newAgentInCurrentRepository();
    void openSession(const ChatSessionRecord& session, const ChatProjectGroup& group);
    QCoro::Task<> deleteFromDisk(ChatProjectGroup group);

    QToolButton* filterButton() const { return m_filterButton; }
    // Made when the filter button first shows it.
    QLineEdit* filterField() const { return m_filterField; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ChatSessionStore& store() const;
    void rebuild();
    void toggleFilterField();
    QWidget* makeRow(qsizetype index);
    QWidget* groupHeader(const ChatProjectGroup& group, bool first);
    QWidget* sessionRow(const ChatSessionRecord& session, const ChatProjectGroup& group);
    void deleteSessions(const QList<QUuid>& ids);

    WorkspaceStore& m_workspace;
    const LiveState& m_live;
    ChatHistoryCommands& m_chats;
    StudioPreferences& m_prefs;
    QString m_filterText;
    QSet<QString> m_deleting;
    QToolButton* m_filterButton = nullptr;
    QLineEdit* m_filterField = nullptr;
    QHBoxLayout* m_filterRow = nullptr;
    QScrollArea* m_scroll = nullptr;
    LazyRowColumn* m_column = nullptr;
    // What the rows were made from at the last rebuild.
    QList<ChatProjectGroup> m_groups;
    QList<RepositoriesSidebarRows::Row> m_rowList;
    // The list is rebuilt at the next pass of the event loop: a click may change what
    // the row it came from shows.
    CoalescedCall m_rebuild{*this, [this] { rebuild(); }};
};
