#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QToolButton;

// The compact row of icon buttons on a chat bubble: copy, redo from here, edit and
// delete. The bar decides only which buttons show; every action is its creator's, run at
// once on a click, without confirmation.
class ChatBubbleActionBar : public QWidget {
    Q_OBJECT

public:
    enum class Button { Copy, Redo, Edit, Delete };

    struct Actions {
        std::function<void()> onCopy;    // required
        std::function<void()> onEdit;    // optional
        std::function<void()> onReapply; // optional
        std::function<void()> onDelete;  // required
    };

    ChatBubbleActionBar(bool showEdit, bool showReapply, Actions actions, QWidget* parent = nullptr);

    // The buttons shown, in order: redo only with both the flag and its action, edit
    // likewise; copy and delete always.
    static QList<Button> visibleButtons(bool showEdit, bool showReapply, bool hasEdit, bool hasReapply);
    static QString helpText(Button button);
    static QString symbolName(Button button);

    QList<QToolButton*> buttons() const { return m_buttons; }

    // The bar stands this far in from its bubble's top-trailing corner.
    static constexpr int inset = 6;
    // How far down from the bubble's top the bar reaches, with a little air: the text
    // begins below it.
    int reservedTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QToolButton*> m_buttons;
};
