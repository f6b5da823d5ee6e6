#include "platform/Text.h"

#include <QTextBoundaryFinder>

namespace {

bool isRegionalIndicator(const QString& text, qsizetype pos)
{
    if (pos + 1 >= text.size() || !text.at(pos).isHighSurrogate())
        return false;
    const char32_t code = QChar::surrogateToUcs4(text.at(pos), text.at(pos + 1));
    return code >= 0x1F1E6 && code <= 0x1F1FF;
}

// UTF-16 offsets of the ends of every grapheme cluster. Qt's finder splits flags (pairs
// of regional indicators) in two, so such pairs are joined here as Unicode says.
QList<qsizetype> clusterEnds(const QString& text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qsizetype pos = 0;
    bool openFlag = false; // the previous cluster was an unpaired regional indicator
    while ((pos = finder.toNextBoundary()) != -1) {
        const bool indicator = pos - start == 2 && isRegionalIndicator(text, start);
        if (indicator && openFlag) {
            ends.last() = pos;
            openFlag = false;
        } else {
            ends.append(pos);
            openFlag = indicator;
        }
        start = pos;
    }
    return ends;
}

// UTF-16 offset just after the first `count` grapheme clusters.
qsizetype offsetAfter(const QString& text, qsizetype count)
{
    if (count <= 0)
        return 0;
    const QList<qsizetype> ends = clusterEnds(text);
    return count <= ends.size() ? ends.at(count - 1) : text.size();
}

// UTF-16 offset where the last `count` grapheme clusters begin.
qsizetype offsetBeforeLast(const QString& text, qsizetype count)
{
    if (count <= 0)
        return text.size();
    const QList<qsizetype> ends = clusterEnds(text);
    const qsizetype index = ends.size() - count - 1;
    return index >= 0 ? ends.at(index) : 0;
}

bool isSpaceOrNewline(QChar c)
{
    return c.isSpace() || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

namespace Text {

qsizetype length(const QString& text)
{
    return text.isEmpty() ? 0 : clusterEnds(text).size();
}

QString prefix(const QString& text, qsizetype count)
{
    return text.left(offsetAfter(text, count));
}

QString suffix(const QString& text, qsizetype count)
{
    return text.mid(offsetBeforeLast(text, count));
}

QString dropFirst(const QString& text, qsizetype count)
{
    return text.mid(offsetAfter(text, count));
}

QString dropLast(const QString& text, qsizetype count)
{
    return text.left(offsetBeforeLast(text, count));
}

QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrNewline(text.at(start)))
        ++start;
    while (end > start && isSpaceOrNewline(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool isBlank(const QString& text)
{
    return trimmed(text).isEmpty();
}

} // namespace Text
