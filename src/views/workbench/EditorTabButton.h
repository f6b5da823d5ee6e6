#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// One entry of the editor's tab strip: the title (with " •" while unsaved) and a close
// button. A click outside the close button selects the tab.
class EditorTabButton : public QWidget {
    Q_OBJECT

public:
    EditorTabButton(const QString& title, bool active, QWidget* parent = nullptr);

    QString title() const;
    bool isActive() const { return m_active; }
    // The same tab with a new title (saved or unsaved) or selection: the strip keeps its
    // buttons and changes only what changed.
    void setTitle(const QString& title);
    void setActive(bool active);
    QToolButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void selected();
    void closeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_active;
    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
};
