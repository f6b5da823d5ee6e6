/*
 * Splits text into plain and bold runs by pairs of double asterisks, line by line. Joined again,
 * the runs give the input without the marks that formed a pair; unpaired marks stay as text.
 */
#include "services/chat/InlineEmphasis.h"

namespace InlineEmphasis {

namespace {

const QLatin1StringView kMark("**");

// Merges neighbours of the same kind, so "a\nb" ends as one plain run.
void appendRun(QList<Run>& result, QStringView text, bool bold)
{
    if (text.isEmpty())
        return;
    if (!result.isEmpty() && result.last().bold == bold)
        result.last().text += text;
    else
        result.append(Run{text.toString(), bold});
}

// Emptiness is tested first because front and back need a character.
bool isEmphasis(QStringView inner)
{
    return !inner.isEmpty() && !inner.front().isSpace() && !inner.back().isSpace()
        && !inner.contains(QChar(u'*'));
}

// One line: the marks in order, each tried as an opener against the next one.
void appendLine(QList<Run>& result, QStringView line)
{
    // Start of the text not yet emitted. In "a ** b **c**" the first mark fails as an opener, so
    // "a ** b " stays pending until "c" is found.
    qsizetype plainFrom = 0;
    qsizetype open = line.indexOf(kMark);
    while (open >= 0) {
        const qsizetype close = line.indexOf(kMark, open + kMark.size());
        if (close < 0)
            break;
        const QStringView inner = line.sliced(open + kMark.size(), close - open - kMark.size());
        if (!isEmphasis(inner)) {
            // The closing mark may open the next pair.
            open = close;
            continue;
        }
        appendRun(result, line.sliced(plainFrom, open - plainFrom), false);
        appendRun(result, inner, true);
        plainFrom = close + kMark.size();
        open = line.indexOf(kMark, plainFrom);
    }
    appendRun(result, line.sliced(plainFrom), false);
}

} // namespace

QList<Run> runs(const QString& text)
{
    QList<Run> result;
    const QStringView all(text);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QChar(u'\n'), start);
        const bool last = end < 0;
        if (last)
            end = all.size();
        appendLine(result, all.sliced(start, end - start));
        if (last)
            break;
        // The newline is kept as plain text.
        appendRun(result, u"\n", false);
        start = end + 1;
    }
    return result;
}

} // namespace InlineEmphasis
