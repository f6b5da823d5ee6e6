/*
 * Lays out a small bar of icon buttons and binds each one to a callback supplied by the creator.
 * The constructor asks visibleButtons() which buttons to make, then takes icon name, tint and
 * tooltip for each from the static helpers. The bar paints its own card behind the buttons, and
 * reservedTop() tells the bubble how much height to leave free for it.
 */
#include "views/chat/ChatBubbleActionBar.h"

#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kActionButtonSize = 22;
constexpr int kActionSymbolSize = 11;

QColor actionTint(ChatBubbleActionBar::Button button)
{
    // The platform's standard red at 0.9 opacity for the destructive action.
    return button == ChatBubbleActionBar::Button::Delete ? StudioTheme::withOpacity(QColor(255, 69, 58), 0.9)
                                                         : StudioTheme::muted();
}

} // namespace

ChatBubbleActionBar::ChatBubbleActionBar(bool showEdit, bool showReapply, Actions actions, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);

    // Converting a std::function to bool tells whether it holds a callable, so a button whose
    // optional action is unset is left out even when its flag is true.
    for (const Button button : visibleButtons(showEdit, showReapply, bool(actions.onEdit), bool(actions.onReapply))) {
        std::function<void()> action;
        switch (button) {
        case Button::Copy: action = actions.onCopy; break;
        case Button::Redo: action = actions.onReapply; break;
        case Button::Edit: action = actions.onEdit; break;
        case Button::Delete: action = actions.onDelete; break;
        }
        auto* tool = new QToolButton(this);
        tool->setAutoRaise(true);
        tool->setFixedSize(kActionButtonSize, kActionButtonSize);
        tool->setIcon(StudioIcons::icon(symbolName(button), actionTint(button), kActionSymbolSize));
        tool->setIconSize(QSize(kActionSymbolSize, kActionSymbolSize));
        tool->setToolTip(helpText(button));
        tool->setCursor(Qt::PointingHandCursor);
        // The callback is moved into the connection, which therefore needs nothing from the
        // constructor's locals later. The test matters because calling an empty std::function
        // throws.
        connect(tool, &QToolButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
        row->addWidget(tool, 0, Qt::AlignVCenter);
        m_buttons.append(tool);
    }
}

int ChatBubbleActionBar::reservedTop() const
{
    // The size hint comes from the layout: a 22-point button plus margins of 4 above and below
    // makes 30, so the result is 6 + 30 + 4 = 40. Changing the button size or the margins moves
    // the bubble's text too.
    return inset + sizeHint().height() + 4;
}

QList<ChatBubbleActionBar::Button> ChatBubbleActionBar::visibleButtons(bool showEdit, bool showReapply, bool hasEdit,
                                                                       bool hasReapply)
{
    // For example, showEdit and showReapply both true with only an edit action give Copy, Edit,
    // Delete.
    QList<Button> buttons{Button::Copy};
    if (showReapply && hasReapply)
        buttons << Button::Redo;
    if (showEdit && hasEdit)
        buttons << Button::Edit;
    buttons << Button::Delete;
    return buttons;
}

QString ChatBubbleActionBar::helpText(Button button)
{
    switch (button) {
    case Button::Copy: return QStringLiteral("Copy");
    case Button::Redo: return QStringLiteral("Redo from here");
    case Button::Edit: return QStringLiteral("Edit message");
    case Button::Delete: return QStringLiteral("Delete");
    }
    return {};
}

QString ChatBubbleActionBar::symbolName(Button button)
{
    switch (button) {
    case Button::Copy: return QStringLiteral("doc.on.doc");
    case Button::Redo: return QStringLiteral("arrow.counterclockwise");
    case Button::Edit: return QStringLiteral("pencil");
    case Button::Delete: return QStringLiteral("trash");
    }
    return {};
}

void ChatBubbleActionBar::paintEvent(QPaintEvent*)
{
    // The card is drawn before the child buttons, which Qt paints on top of their parent. Its fill
    // is slightly translucent, so what lies under the bar shows through faintly.
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), 6, StudioTheme::withOpacity(StudioTheme::panel(), 0.92), StudioTheme::border());
}
