#pragma once

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QTabBar;
class WorkspaceStore;

// The editor tab area: the open tabs and the text of the active one (the first tab when
// none is marked active). For now it shows the text without editing it.
class EditorAreaView : public QWidget {
    Q_OBJECT

public:
    explicit EditorAreaView(WorkspaceStore& workspace, QWidget* parent = nullptr);

    QTabBar* tabBar() const { return m_tabBar; }
    QPlainTextEdit* textArea() const { return m_text; }

private:
    void refresh();

    QPointer<WorkspaceStore> m_workspace;
    QTabBar* m_tabBar = nullptr;
    QPlainTextEdit* m_text = nullptr;
    bool m_refreshing = false;
};
