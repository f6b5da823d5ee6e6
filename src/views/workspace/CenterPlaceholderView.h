#pragma once

#include <QWidget>

class QPushButton;
class WorkspaceStore;

// The welcome page of the centre column while the editor has no tab open: a bar of quick
// buttons over the product's title and a short hint on the layout.
class CenterPlaceholderView : public QWidget {
    Q_OBJECT

public:
    explicit CenterPlaceholderView(WorkspaceStore& workspace, QWidget* parent = nullptr);

    // The buttons in bar order: "Open Folder…", "Browser", "Terminal", "Canvas", "Vault".
    QList<QPushButton*> buttons() const { return m_buttons; }

    static QString helpText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPushButton*> m_buttons;
};
