/*
 * Gives a vertical scroll bar a style sheet with a transparent track, a faint handle and no arrow
 * buttons.
 */
#include "views/common/SlimScrollBar.h"

#include <QScrollBar>

namespace SlimScrollBar {

void apply(QScrollBar* bar)
{
    // The 1px margins leave 6px of the 8px width, so the 3px radius rounds the handle's ends
    // fully.
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 46); border-radius: 3px;"
        " min-height: 24px; margin: 1px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

} // namespace SlimScrollBar
