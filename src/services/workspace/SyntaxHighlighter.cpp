#include "services/workspace/SyntaxHighlighter.h"

#include <algorithm>

namespace {

using SyntaxHighlighter::Token;

bool isHorizontalSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The line without the spaces and tabs at either end (line breaks stay).
QStringView trimmedHorizontally(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isHorizontalSpace(line[begin]))
        ++begin;
    while (end > begin && isHorizontalSpace(line[end - 1]))
        --end;
    return line.mid(begin, end - begin);
}

// Every occurrence of `word`, searched from the end of the one before, with no test of
// the characters around it.
void colorWord(QList<Token>& tokens, QStringView text, const QString& word)
{
    if (word.isEmpty())
        return;
    qsizetype from = 0;
    while (true) {
        const qsizetype found = text.indexOf(word, from);
        if (found < 0)
            return;
        std::fill(tokens.begin() + found, tokens.begin() + found + word.size(), Token::keyword);
        from = found + word.size();
    }
}

// Double quotes pair up in order, each pair coloured with both quotes; a backslash
// escapes nothing and a quote left open colours nothing.
void colorQuoted(QList<Token>& tokens, QStringView text)
{
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'"')
            continue;
        if (open < 0) {
            open = i;
            continue;
        }
        std::fill(tokens.begin() + open, tokens.begin() + i + 1, Token::string);
        open = -1;
    }
}

QList<SyntaxHighlighter::Run> runsOf(const QList<Token>& tokens)
{
    QList<SyntaxHighlighter::Run> runs;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!runs.isEmpty() && runs.constLast().token == tokens[i])
            ++runs.last().length;
        else
            runs.append({i, 1, tokens[i]});
    }
    return runs;
}

} // namespace

namespace SyntaxHighlighter {

Token AttributedLine::tokenAt(qsizetype index) const
{
    const auto run = std::upper_bound(runs.cbegin(), runs.cend(), index,
                                      [](qsizetype i, const Run& r) { return i < r.start; });
    return run == runs.cbegin() ? Token::base : std::prev(run)->token;
}

AttributedLine attributedLine(const QString& line, SyntaxLanguage language)
{
    AttributedLine result;
    result.text = line.isEmpty() ? QStringLiteral(" ") : line;
    const QStringView trimmed = trimmedHorizontally(line);
    if (trimmed.startsWith(u"//") || trimmed.startsWith(u'#')) {
        result.runs = {{0, result.text.size(), Token::comment}};
        return result;
    }
    QList<Token> tokens(result.text.size(), Token::base);
    for (const QString& word : keywords(language))
        colorWord(tokens, result.text, word);
    colorQuoted(tokens, result.text);
    result.runs = runsOf(tokens);
    return result;
}

bool isHighlighted(int line, const QSet<int>& highlightLines)
{
    return highlightLines.contains(line);
}

} // namespace SyntaxHighlighter
