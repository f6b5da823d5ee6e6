#pragma once

#include <QString>

namespace Clipboard {

// The copy action of the views: clears the general clipboard, then puts `text` on it
// as plain text, unchanged.
void copyPlainText(const QString& text);

} // namespace Clipboard
