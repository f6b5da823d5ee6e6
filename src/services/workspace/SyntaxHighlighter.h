#pragma once

#include "services/workspace/SyntaxLanguage.h"

#include <QList>
#include <QSet>
#include <QString>

// The line colouring of the code views: one line at a time, by fixed rules that need no
// parser (a whole-line comment, the language's keywords wherever their letters occur,
// double-quoted strings paired in order). No state; linear in the line's length.
namespace SyntaxHighlighter {

// What a run of characters is coloured as; the theme gives each its colour.
enum class Token { base, comment, keyword, string };

// `length` UTF-16 units from `start`, all of one token class.
struct Run {
    qsizetype start = 0;
    qsizetype length = 0;
    Token token = Token::base;

    bool operator==(const Run&) const = default;
};

// A line's characters (a single space for an empty line, so that its row keeps its
// height) covered end to end by runs in order, neighbours of one class merged.
struct AttributedLine {
    QString text;
    QList<Run> runs;

    // The class of the character at `index`.
    Token tokenAt(qsizetype index) const;
};

// The line (without its line break) coloured for `language`: a line whose trimmed text
// begins with "//" or "#" is all comment; otherwise the keywords in list order, then the
// quoted strings over them.
AttributedLine attributedLine(const QString& line, SyntaxLanguage language);

// Whether a 1-based line number is among the highlighted ones (the theme tints it).
bool isHighlighted(int line, const QSet<int>& highlightLines);

} // namespace SyntaxHighlighter
