#pragma once

#include "services/workspace/SyntaxHighlighter.h"

#include <QColor>
#include <QSet>

// The colours of the code views: one per token class of the line colouring, and the
// tint of a highlighted line.
namespace SyntaxPalette {

// Base text white at 0.92, comments green at 0.75, keywords purple at 0.95, strings
// orange at 0.9.
QColor color(SyntaxHighlighter::Token token);

// The accent at 0.12 for a line among `highlightLines` (1-based), else transparent.
QColor lineBackground(int line, const QSet<int>& highlightLines);

} // namespace SyntaxPalette
