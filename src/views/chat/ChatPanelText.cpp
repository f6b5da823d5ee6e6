/*
 * Small factories that give the chat panel's labels and dividers one look; the parent passed in
 * owns each widget.
 */
#include "views/chat/ChatPanelText.h"

#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/HeightCachedLabel.h"
#include "views/common/LineClampedLabel.h"

#include <QLabel>

namespace ChatPanelText {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* result = new HeightCachedLabel(text, parent);
    // QLabel guesses the format by default, so a text such as "<b>x</b>" would otherwise be drawn
    // as bold markup.
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    StudioStyle::setForeground(result, color);
    return result;
}

LineClampedLabel* clamped(const QString& text, int maxLines, const QFont& font, const QColor& color,
                          QWidget* parent)
{
    auto* result = new LineClampedLabel(text, maxLines, parent);
    result->setFont(font);
    result->setColor(color);
    return result;
}

QWidget* divider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    // A widget that fills its own background uses the palette's Window colour, so changing that
    // role in a copy is enough to colour the line without a paint event.
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, StudioTheme::border());
    line->setPalette(palette);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

} // namespace ChatPanelText
