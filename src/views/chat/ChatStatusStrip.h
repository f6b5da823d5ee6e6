#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

// The status column folded: a narrow strip beside the chat with a button that shows the
// column and one mark per card, in the card's tint while it has something to show and
// muted while idle, its title as the tooltip. A click anywhere on the strip asks for the
// column; the strip itself keeps nothing.
class ChatStatusStrip : public QWidget {
    Q_OBJECT
public:
    struct Mark {
        QString title;
        QString icon;
        QColor tint;
        bool busy = false;
    };

    explicit ChatStatusStrip(QWidget* parent = nullptr);

    void setMarks(const QList<Mark>& marks);
    // The column shows over the chat: the button offers to hide it.
    void setColumnShown(bool shown);

    QToolButton* toggleButton() const { return m_toggle; }
    QList<QWidget*> markViews() const { return m_markViews; }

Q_SIGNALS:
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QToolButton* m_toggle = nullptr;
    QVBoxLayout* m_marks = nullptr;
    QList<QWidget*> m_markViews;
};
