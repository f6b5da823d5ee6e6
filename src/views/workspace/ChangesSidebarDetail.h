#pragma once

#include "models/GitCommitAction.h"
#include "models/GitFileStatus.h"
#include "views/workspace/SidebarMenu.h"

#include <QList>
#include <QWidget>

class GitChangeRow;
class GitCommandRunner;
class LazyRowColumn;
class LineClampedLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class WorkspaceStore;

// The sidebar's source control of the open folder: the branch bar (the Local chip, the
// branch and its upstream, a menu with Refresh, Stage all, Pull and Fetch), the split
// commit button with its four actions and the message field; then a hint (no folder, no
// repository, nothing changed) or the totals, the file count and one GitChangeRow per
// changed file; and last the most recent git result, at most four lines. Everything it
// shows is the workspace store's git state; it keeps none of its own beyond the Pull,
// Fetch and Stage commands under way.
class ChangesSidebarDetail : public QWidget {
    Q_OBJECT

public:
    // `unreadable`: the last read could not read the repository (WorkspaceStore::gitError),
    // shown as the error it is, with no branch and no rows.
    enum class Body { noFolder, notRepository, unreadable, noChanges, changes };

    explicit ChangesSidebarDetail(WorkspaceStore& workspace, QWidget* parent = nullptr);

    static QString hintText(Body body);
    // "Create Branch & Commit" for a new branch, else "Commit".
    static QString commitTitle(GitCommitAction action);
    static QString menuTitle(GitCommitAction action);
    // "<n> file(s) — tap a row for diff, right-click for options".
    static QString countLine(qsizetype count);

    // Chosen anew on every change: no folder, no ".git" entry in it, a repository that
    // could not be read, no changed file.
    Body body() const;
    SidebarMenu::Items branchMenu();
    // Picking an action selects it and performs it at once.
    SidebarMenu::Items commitMenu();
    GitCommandRunner& commands() const { return *m_commands; }

    // Drawn parts, for tests.
    QLabel* branchLabel() const { return m_branch; }
    QLabel* upstreamLabel() const { return m_upstream; }
    QPushButton* commitButton() const { return m_commit; }
    QToolButton* branchMenuButton() const { return m_branchMenu; }
    QToolButton* commitMenuButton() const { return m_commitMenu; }
    QLineEdit* messageField() const { return m_message; }
    QLabel* hintLabel() const { return m_hint; }
    // The operation git is in the middle of, above the changes; hidden when none.
    QLabel* inProgressLabel() const { return m_inProgress; }
    QLabel* additionsLabel() const { return m_additions; }
    QLabel* deletionsLabel() const { return m_deletions; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* openAllButton() const { return m_openAll; }
    LineClampedLabel* resultLine() const { return m_result; }
    QLabel* underWayLabel() const { return m_underWay; }
    // The rows built now (the list builds only those near the visible part).
    QList<GitChangeRow*> rows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeBranchBar();
    QWidget* makeChangeList();
    void refresh();
    void setFiles(const QList<GitFileStatus>& files);
    void refreshUnderWay();

    WorkspaceStore& m_workspace;
    GitCommandRunner* m_commands = nullptr;
    QList<GitFileStatus> m_files;
    QLabel* m_inProgress = nullptr;

    QWidget* m_branchBar = nullptr;
    QLabel* m_branch = nullptr;
    QLabel* m_upstream = nullptr;
    QToolButton* m_branchMenu = nullptr;
    QPushButton* m_commit = nullptr;
    QToolButton* m_commitMenu = nullptr;
    QLineEdit* m_message = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_additions = nullptr;
    QLabel* m_deletions = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_openAll = nullptr;
    QScrollArea* m_scroll = nullptr;
    LazyRowColumn* m_column = nullptr;
    QLabel* m_underWay = nullptr;
    LineClampedLabel* m_result = nullptr;
    QWidget* m_resultBox = nullptr;
};
