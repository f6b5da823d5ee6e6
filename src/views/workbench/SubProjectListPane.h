#pragma once

#include "services/projects/SubProjectEntry.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class LazyRowColumn;
class ProjectRegistry;
class QScrollArea;
class SubProjectStore;
class WorkspaceStore;

// The sub-project list of the canvas column: a "SUB-PROJECTS" header over one row per
// listed entry, the active one (its path exactly) highlighted. Pressing a row opens the
// entry; its menu opens, reveals, removes or deletes it. Rows are built as they scroll
// into view. Main thread.
class SubProjectListPane : public QWidget {
    Q_OBJECT
public:
    // One item of an entry's menu; a divider has no title.
    struct MenuItem {
        QString title;
        bool destructive = false;
        std::function<void()> action;
    };

    // `reloadTree` rebuilds the column's file tree; `registry` none means the shared one.
    SubProjectListPane(SubProjectStore& subProjects, WorkspaceStore& workspace, ProjectRegistry* registry,
                       std::function<void()> reloadTree, QWidget* parent = nullptr);

    // Whether `entry` is the active one: the same path, letter case counting.
    bool isActive(const SubProjectEntry& entry) const;

    // "Open", "Show in Files", a divider, "Remove from list", "Delete from disk…".
    QList<MenuItem> menuFor(const SubProjectEntry& entry);
    static QStringList titles(const QList<MenuItem>& items);

    // The row's press and "Open": activates the entry, opens its folder, reloads the tree.
    void open(const SubProjectEntry& entry);
    // Shows the entry's folder selected in the file manager.
    static void reveal(const SubProjectEntry& entry);
    void removeFromList(const SubProjectEntry& entry);
    // Deletes the folder once the user confirms; a refusal, a cancel or a failure shows
    // "Could not delete project" and changes nothing. The open folder's deletion closes
    // the workspace by the launch policy; any other reloads the tree.
    QCoro::Task<> deleteFromDisk(SubProjectEntry entry);

    LazyRowColumn* rows() const { return m_rows; }

private:
    void rebuildRows();
    QWidget* makeRow(const SubProjectEntry& entry);
    ProjectRegistry& registry() const;

    SubProjectStore& m_subProjects;
    WorkspaceStore& m_workspace;
    ProjectRegistry* m_registry;
    std::function<void()> m_reloadTree;
    QScrollArea* m_scroll = nullptr;
    LazyRowColumn* m_rows = nullptr;
};
