#pragma once

#include "services/projects/ScaffoldedProject.h"
#include "views/common/CoalescedCall.h"
#include "views/workspace/SidebarMenu.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;
class WorkspaceStore;

// The Projects panel: the registry's visible projects, newest first, each with its kind's
// symbol, its path with "~" for the home folder and a mark (bulk-selected, or open in the
// workspace). Rows open, reveal, rename, duplicate, unlist or delete one project; the
// header's menu marks all and deletes every listed folder after one confirmation that
// counts the whole list. Deletions run on the work pool, the row or the header showing
// the work under way.
class ProjectsSidebarDetail : public QWidget {
    Q_OBJECT
public:
    enum class Mark { none, bulkSelected, open };

    explicit ProjectsSidebarDetail(WorkspaceStore& workspace, QWidget* parent = nullptr);

    // The symbol of a project kind.
    static QString icon(const QString& kind);
    // `path` with every occurrence of `home` written "~".
    static QString displayPath(const QString& path, const QString& home);
    static QString markSymbol(Mark mark);
    // The confirmation's message for `count` listed projects.
    static QString deleteAllMessage(qsizetype count);

    QList<ScaffoldedProject> projects() const;
    Mark markFor(const ScaffoldedProject& project) const;
    QSet<QString> bulkSelectedPaths() const { return m_bulkSelected; }
    bool isDeleting(const QString& path) const { return m_deleting.contains(path); }
    // The empty state's two lines, or none while projects are listed.
    QStringList emptyLines() const;

    SidebarMenu::Items headerMenu();
    SidebarMenu::Items rowMenu(const ScaffoldedProject& project);

    void open(const ScaffoldedProject& project);
    void refreshList();
    // Asks "Delete all projects?"; "Delete All" deletes every listed folder.
    void confirmDeleteAll();
    QCoro::Task<> deleteProject(ScaffoldedProject project);
    QCoro::Task<> deleteAll();

    QToolButton* refreshButton() const { return m_refresh; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* projectRow(const ScaffoldedProject& project, QWidget* parent);

    WorkspaceStore& m_workspace;
    QSet<QString> m_bulkSelected;
    QSet<QString> m_deleting;
    bool m_deletingAll = false;
    QToolButton* m_refresh = nullptr;
    QLabel* m_busy = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    CoalescedCall m_rebuild{*this, [this] { rebuild(); }};
};
