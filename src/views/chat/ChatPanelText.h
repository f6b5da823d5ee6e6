#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class LineClampedLabel;
class QLabel;
class QWidget;

// The chat panel's text pieces: literal text (never rich text: data texts come from
// models and tools) in one font and colour.
namespace ChatPanelText {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
// Wraps up to `maxLines` lines and cuts the rest with an ellipsis.
LineClampedLabel* clamped(const QString& text, int maxLines, const QFont& font, const QColor& color,
                          QWidget* parent);
// A 1-point line in the border colour across its layout's width (or down its height).
QWidget* divider(Qt::Orientation orientation, QWidget* parent);

} // namespace ChatPanelText
