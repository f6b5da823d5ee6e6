/*
 * Maps token classes and highlighted line numbers to colours, dimming the shared theme colours by
 * a fixed opacity and keeping no state.
 */
#include "theme/SyntaxPalette.h"

#include "theme/StudioTheme.h"

namespace SyntaxPalette {

QColor color(SyntaxHighlighter::Token token)
{
    switch (token) {
    case SyntaxHighlighter::Token::comment:
        return StudioTheme::withOpacity(StudioTheme::systemGreen(), 0.75);
    case SyntaxHighlighter::Token::keyword:
        return StudioTheme::withOpacity(StudioTheme::systemPurple(), 0.95);
    case SyntaxHighlighter::Token::string:
        return StudioTheme::withOpacity(StudioTheme::systemOrange(), 0.9);
    // Base text leaves the switch for the return below it, which also gives a value outside the
    // listed classes a readable colour.
    case SyntaxHighlighter::Token::base:
        break;
    }
    return QColor::fromRgbF(1, 1, 1, 0.92f);
}

QColor lineBackground(int line, const QSet<int>& highlightLines)
{
    if (SyntaxHighlighter::isHighlighted(line, highlightLines))
        return StudioTheme::withOpacity(StudioTheme::accent(), 0.12);
    return Qt::transparent;
}

} // namespace SyntaxPalette
