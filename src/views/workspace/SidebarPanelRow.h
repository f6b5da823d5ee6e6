#pragma once

#include "models/SidebarPanel.h"
#include "views/workspace/SidebarListRow.h"

class QLabel;

// One panel row of the sidebar: the panel's symbol and title, highlighted while the panel
// is chosen, and for the Changes row the repository's added and deleted line totals.
class SidebarPanelRow : public SidebarListRow {
    Q_OBJECT
public:
    explicit SidebarPanelRow(SidebarPanel panel, QWidget* parent = nullptr);

    // The totals as the Changes row shows them: "+N" and "-N", each empty when zero; both
    // empty on every other row.
    struct Counts {
        QString additions;
        QString deletions;
    };
    static Counts countsFor(SidebarPanel panel, int additions, int deletions);

    SidebarPanel panel() const { return m_panel; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setCounts(int additions, int deletions);
    QLabel* additionsLabel() const { return m_additions; }
    QLabel* deletionsLabel() const { return m_deletions; }

private:
    void refreshLabel();

    SidebarPanel m_panel;
    bool m_selected = false;
    QLabel* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_additions = nullptr;
    QLabel* m_deletions = nullptr;
};
