#pragma once

#include <QString>

// The general clipboard, for the views and for the services whose commands copy text.
namespace Clipboard {

// Clears the general clipboard, then puts `text` on it as plain text, unchanged. Main
// thread only; without a graphical application (command-line modes) it does nothing.
void copyPlainText(const QString& text);

} // namespace Clipboard
