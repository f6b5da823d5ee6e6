#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

class ProjectRegistry;
class QLabel;
class QPushButton;
class SettingsToggleRow;

// The Beta page: the projects-discovery switch and the install-location tools (choose a
// new install location, migrate the old Documents folder), with the install and projects
// folders in use. The copy and the migration run on the work pool; afterwards the project
// lists are refreshed.
class BetaSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit BetaSettingsPage(ProjectRegistry& projects, QWidget* parent = nullptr);

    SettingsToggleRow* discoveryToggle() const { return m_discovery; }
    QPushButton* changeLocationButton() const { return m_changeLocation; }
    QPushButton* migrateButton() const { return m_migrate; }
    QLabel* installLine() const { return m_installLine; }
    QLabel* projectsLine() const { return m_projectsLine; }

private:
    void setDiscovery(bool on);
    // Runs `work` on the pool with both buttons disabled, then refreshes the projects.
    QCoro::Task<> runThenRefresh(std::function<void()> work);
    static void refreshProjects(ProjectRegistry& projects);
    void showPaths();

    ProjectRegistry& m_projects;
    SettingsToggleRow* m_discovery = nullptr;
    QPushButton* m_changeLocation = nullptr;
    QPushButton* m_migrate = nullptr;
    QLabel* m_installLine = nullptr;
    QLabel* m_projectsLine = nullptr;
};
