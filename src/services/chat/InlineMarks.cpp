#include "services/chat/InlineMarks.h"

#include <array>
#include <vector>

namespace InlineMarks {
namespace {

enum Kind { doubleStar, star, underscore, backtick, kindCount };

struct Token {
    Kind kind;
    qsizetype at;     // the first character of the mark
    qsizetype length; // of the mark
};

bool isSpace(QChar c)
{
    return c.isSpace();
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// The marks of one line, in order. A backtick is a mark everywhere; stars and
// underscores only as the Markdown rules for flanking would count them (below).
std::vector<Token> tokens(QStringView line)
{
    std::vector<Token> found;
    for (qsizetype i = 0; i < line.size();) {
        const QChar c = line[i];
        if (c == u'*' && i + 1 < line.size() && line[i + 1] == u'*' && (i + 2 >= line.size() || line[i + 2] != u'*')) {
            found.push_back({doubleStar, i, 2});
            i += 2;
        } else if (c == u'*') {
            qsizetype end = i;
            while (end < line.size() && line[end] == u'*')
                ++end;
            // Runs of three or more stars are rules or decoration, not emphasis.
            if (end - i == 1)
                found.push_back({star, i, 1});
            i = end;
        } else if (c == u'_') {
            found.push_back({underscore, i, 1});
            ++i;
        } else if (c == u'`') {
            found.push_back({backtick, i, 1});
            ++i;
        } else {
            ++i;
        }
    }
    return found;
}

// Opening marks are followed by a non-space; closing ones follow one. An underscore
// inside a word (snake_case) is neither, and code takes any content.
bool canOpen(QStringView line, const Token& token)
{
    const qsizetype after = token.at + token.length;
    if (after >= line.size() || (token.kind != backtick && isSpace(line[after])))
        return false;
    return token.kind != underscore || token.at == 0 || !isWordCharacter(line[token.at - 1]);
}

bool canClose(QStringView line, const Token& token)
{
    if (token.at == 0 || (token.kind != backtick && isSpace(line[token.at - 1])))
        return false;
    const qsizetype after = token.at + token.length;
    return token.kind != underscore || after >= line.size() || !isWordCharacter(line[after]);
}

Style styleOf(Kind kind)
{
    switch (kind) {
    case doubleStar:
        return Style::bold;
    case star:
    case underscore:
        return Style::italic;
    case backtick:
    case kindCount:
        break;
    }
    return Style::code;
}

void append(QList<Run>& out, Style style, QStringView text)
{
    if (text.isEmpty())
        return;
    if (!out.isEmpty() && out.last().style == style)
        out.last().text += text;
    else
        out.append(Run{style, text.toString()});
}

void readLine(QStringView line, QList<Run>& out)
{
    const std::vector<Token> marks = tokens(line);
    // For each mark, the index of the next mark of its kind: a closer is found in one
    // step, so an unclosed opener costs nothing more than its own character.
    std::vector<qsizetype> nextOfKind(marks.size(), -1);
    std::array<qsizetype, kindCount> seen;
    seen.fill(-1);
    for (qsizetype i = qsizetype(marks.size()) - 1; i >= 0; --i) {
        nextOfKind[size_t(i)] = seen[marks[size_t(i)].kind];
        seen[marks[size_t(i)].kind] = i;
    }

    qsizetype written = 0; // line characters already in `out`
    for (size_t i = 0; i < marks.size(); ++i) {
        const Token& open = marks[i];
        if (open.at < written || !canOpen(line, open))
            continue;
        const qsizetype closer = nextOfKind[i];
        if (closer < 0)
            continue;
        const Token& close = marks[size_t(closer)];
        const qsizetype contentStart = open.at + open.length;
        if (close.at <= contentStart || !canClose(line, close))
            continue;
        append(out, Style::plain, line.sliced(written, open.at - written));
        append(out, styleOf(open.kind), line.sliced(contentStart, close.at - contentStart));
        written = close.at + close.length;
        i = size_t(closer);
    }
    append(out, Style::plain, line.sliced(written));
}

} // namespace

QList<Run> runs(QStringView text)
{
    QList<Run> out;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        readLine(text.sliced(start, end - start), out);
        if (end < text.size())
            append(out, Style::plain, u"\n");
        start = end + 1;
    }
    return out;
}

} // namespace InlineMarks
