#pragma once

#include <QWidget>

class QToolButton;
class StudioPreferences;

// The workspace sidebar, the left-hand column of the main window; the main window sets
// its width. So far it holds its icon bar's agent-panel toggle; the panels come later.
class DerozuSidebarView : public QWidget {
    Q_OBJECT
public:
    explicit DerozuSidebarView(StudioPreferences& prefs, QWidget* parent = nullptr);

    QToolButton* agentPanelToggle() const { return m_agentToggle; }
    // The toggle's symbol: the panel's side that a click would bring back or put away.
    static QString agentToggleSymbol(bool agentPanelHidden);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshToggle();

    StudioPreferences& m_prefs;
    QToolButton* m_agentToggle = nullptr;
};
