/*
 * Turns the runs that SyntaxHighlighter finds in one line into Qt character formats, using the
 * current language.
 */
#include "views/workbench/CodeSyntaxHighlighter.h"

#include "services/workspace/SyntaxHighlighter.h"
#include "theme/SyntaxPalette.h"

#include <algorithm>

CodeSyntaxHighlighter::CodeSyntaxHighlighter(QTextDocument* document, SyntaxLanguage language)
    : QSyntaxHighlighter(document)
    , m_language(language)
{
}

void CodeSyntaxHighlighter::setLanguage(SyntaxLanguage language)
{
    if (language == m_language)
        return;
    // Stored before rehighlight, which runs highlightBlock again and reads it there.
    m_language = language;
    rehighlight();
}

void CodeSyntaxHighlighter::highlightBlock(const QString& text)
{
    if (text.isEmpty())
        return;
    const SyntaxHighlighter::AttributedLine line = SyntaxHighlighter::attributedLine(text, m_language);
    for (const SyntaxHighlighter::Run& run : line.runs) {
        QTextCharFormat format;
        format.setForeground(SyntaxPalette::color(run.token));
        // A run reaching past the line is cut: start 8, length 5 in 10 characters colours 2.
        setFormat(int(run.start), int(std::min(run.length, text.size() - run.start)), format);
    }
}
