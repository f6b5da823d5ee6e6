#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;
class VaultPanelView;
class WorkspaceStore;

// The settings page's vault section: a line on where credentials live and how chat
// redacts them, the line that says whose vault is listed, and the vault panel of that
// folder. It lists the vault of the project open now (the workspace's folder, where the
// chat saves a credential), and follows the workspace when another folder opens. With no
// project open (no workspace, none open, or the Projects folder itself) it lists the
// Projects folder's vault, where the chat saves then, and says so.
class VaultSettingsSection : public QWidget {
    Q_OBJECT

public:
    // `workspace` may be null: no project is open then.
    VaultSettingsSection(WorkspaceStore* workspace, QString projectsFolder, QWidget* parent = nullptr);

    // The folder whose vault is listed.
    const QString& root() const { return m_root; }
    // Whether that folder is an open project (else the Projects folder).
    bool listsOpenProject() const { return m_listsProject; }
    QLabel* projectLine() const { return m_projectLine; }
    VaultPanelView* panel() const { return m_panel; }

    // The open project's folder; none when nothing or the Projects folder itself is open.
    static std::optional<QString> openProject(const std::optional<QUrl>& openFolder, const QString& projectsFolder);
    // The line that names what is listed.
    static QString projectLineFor(const std::optional<QString>& project, const QString& projectsFolder);

private:
    // Lists the vault of the folder open now; a new panel only when the folder changed.
    void follow();

    QPointer<WorkspaceStore> m_workspace;
    QString m_projectsFolder;
    QString m_root;
    bool m_listsProject = false;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_projectLine = nullptr;
    VaultPanelView* m_panel = nullptr;
};
