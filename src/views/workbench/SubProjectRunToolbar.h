#pragma once

#include "services/projects/SubProjectRunState.h"
#include "views/workbench/SubProjectContext.h"

#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class SubProjectToolbarActions;

// The strip above the sub-project tree: the active project's name, the run state
// ("Building…" with a spinner, "Running", or the failure in red) and the buttons that
// build, run, stop, distribute or port the project. It shows what it is given and asks
// nothing itself: the column hands it the context and the run state whenever either
// changes, so no folder is listed while painting.
class SubProjectRunToolbar : public QWidget {
    Q_OBJECT
public:
    SubProjectRunToolbar(SubProjectToolbarActions& actions, QWidget* parent = nullptr);

    void display(const SubProjectContext& context, const SubProjectRunState& state);

    QLabel* nameLabel() const { return m_name; }
    QWidget* buildingStatus() const { return m_building; }
    QLabel* runningStatus() const { return m_running; }
    QLabel* failedStatus() const { return m_failed; }
    QPushButton* buildButton() const { return m_build; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* distributionButton() const { return m_distribution; }
    QMenu* distributionMenu() const { return m_distributionMenu; }
    QPushButton* setupButton() const { return m_setup; }
    QMenu* setupMenu() const { return m_setupMenu; }
    QPushButton* portButton() const { return m_port; }
    QScrollArea* buttonScroll() const { return m_scroll; }

    // One bordered, small button: the symbol and the title in the caption font.
    static QPushButton* runToolbarButton(const QString& title, const QString& icon, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeMenus();

    SubProjectToolbarActions& m_actions;
    QLabel* m_name = nullptr;
    QWidget* m_building = nullptr;
    QLabel* m_running = nullptr;
    QLabel* m_failed = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_build = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_distribution = nullptr;
    QMenu* m_distributionMenu = nullptr;
    QPushButton* m_setup = nullptr;
    QMenu* m_setupMenu = nullptr;
    QPushButton* m_port = nullptr;
};
