#pragma once

#include "services/cloud/CloudProjectCatalog.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class WorkspaceStore;

// The Cloud panel: the signed-in account's private cloud projects, whose copy on the
// server is the source of truth. A project opens into its scratch folder, which becomes
// the workspace; Sync sends the local edits up and brings the server's state back down;
// "New private project…" asks for a name and creates one. An open, a sync or a create
// disables "New private project…", "Open" and "Sync" while it runs; the row's text,
// "Refresh catalog" and "Sync open project" stay live. The list is fetched each time the
// panel is shown.
class CloudProjectsView : public QWidget {
    Q_OBJECT
public:
    using Project = CloudProjectCatalog::Project;

    explicit CloudProjectsView(WorkspaceStore& workspace, QWidget* parent = nullptr);

    QList<Project> projects() const { return m_projects; }
    QString status() const { return m_status; }
    bool isBusy() const { return m_busy; }

    // The third line of a row, or empty for a project the server holds no version of.
    static QString versionLine(const Project& project);
    static QString createFailedText();
    static QString accountOnlyText();
    static QString noOpenProjectText();

    QPushButton* newProjectButton() const { return m_newProject; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* syncOpenButton() const { return m_syncOpen; }
    QLabel* statusLabel() const { return m_statusLabel; }
    // The row of a listed project: its "Open" and "Sync" buttons and its text column.
    QPushButton* openButton(const QString& projectId) const;
    QPushButton* syncButton(const QString& projectId) const;
    QWidget* rowText(const QString& projectId) const;

    // What the buttons start; each runs to its end on the main thread.
    QCoro::Task<void> refreshCatalog();
    QCoro::Task<void> createNewProject(QString typedName);
    QCoro::Task<void> openCloud(Project project);
    QCoro::Task<void> sync(Project project);
    QCoro::Task<void> syncOpenProject();
    // Asks for the new project's name, starting from "MyProject".
    void askNewProject();

Q_SIGNALS:
    void statusChanged(const QString& status);
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setStatus(const QString& text);
    void setBusy(bool busy);
    void setProjects(const QList<Project>& projects);
    void rebuildRows();
    QWidget* makeRow(const Project& project);
    QCoro::Task<void> syncById(QString projectId);
    QCoro::Task<void> listOnShow(quint64 generation);

    WorkspaceStore& m_workspace;
    QList<Project> m_projects;
    QString m_status;
    bool m_busy = false;
    quint64 m_showGeneration = 0;

    QPushButton* m_newProject = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_syncOpen = nullptr;
    QLabel* m_statusLabel = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_rowHolder = nullptr;
};
