/*
 * Replaces whatever the application's general clipboard holds with one plain string.
 */
#include "views/common/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Clipboard {

void copyPlainText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace Clipboard
