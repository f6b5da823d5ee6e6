#include "platform/Text.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

bool isRegionalIndicator(const QString& text, qsizetype pos)
{
    if (pos + 1 >= text.size() || !text.at(pos).isHighSurrogate())
        return false;
    const char32_t code = QChar::surrogateToUcs4(text.at(pos), text.at(pos + 1));
    return code >= 0x1F1E6 && code <= 0x1F1FF;
}

// UTF-16 offsets of the ends of the grapheme clusters, the first `limit` of them final
// (one more may follow). Qt's finder splits flags (pairs of regional indicators) in
// two, so such pairs are joined here as Unicode says.
QList<qsizetype> clusterEnds(const QString& text, qsizetype limit = -1)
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
            // A cluster is final once the next one began: a prefix of a long text
            // stops scanning here.
            if (limit >= 0 && ends.size() > limit)
                break;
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
    // The boundary finder analyses all the text it is given, so a short prefix of a
    // long text looks at a growing window only. Boundaries depend on what precedes
    // them, so those inside the window are those of the whole text, except at its cut.
    for (qsizetype window = count * 4 + 16;; window *= 2) {
        const bool whole = window >= text.size();
        const QList<qsizetype> ends =
            clusterEnds(whole ? text : text.left(window), count);
        if (ends.size() > count || (whole && ends.size() == count))
            return ends.at(count - 1);
        if (whole)
            return text.size();
    }
}

// A UTF-16 offset at or before `pos` where a cluster boundary stands whatever precedes
// it: a printable ASCII character that follows another one or a line feed. No rule joins
// across such a pair, and the rules that look back (flags, emoji joined by a ZWJ) stop
// at it. 0 when there is none.
qsizetype settledBoundaryAtOrBefore(const QString& text, qsizetype pos)
{
    const auto printable = [](char16_t c) { return c >= 0x20 && c < 0x7F; };
    for (qsizetype p = std::min(pos, text.size() - 1); p > 0; --p) {
        const char16_t before = text.at(p - 1).unicode();
        if (printable(text.at(p).unicode()) && (printable(before) || before == u'\n'))
            return p;
    }
    return 0;
}

// UTF-16 offset where the last `count` grapheme clusters begin.
qsizetype offsetBeforeLast(const QString& text, qsizetype count)
{
    if (count <= 0)
        return text.size();
    // As in offsetAfter, a growing window, here at the end: the tail of a streamed log
    // is taken at every piece, and the whole log must not be analysed each time. The
    // window starts at a settled boundary, so the boundaries in it are the whole text's.
    for (qsizetype window = count * 4 + 16;; window *= 2) {
        const qsizetype cut = window >= text.size() ? 0 : settledBoundaryAtOrBefore(text, text.size() - window);
        const QList<qsizetype> ends = clusterEnds(cut > 0 ? text.mid(cut) : text);
        const qsizetype index = ends.size() - count - 1;
        if (index >= 0)
            return cut + ends.at(index);
        if (index == -1 || cut == 0)
            return cut;
    }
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

bool contains(CharacterSet set, QChar c)
{
    const char16_t u = c.unicode();
    const bool newline = (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    switch (set) {
    case CharacterSet::WhitespacesAndNewlines:
        return isSpaceOrNewline(c);
    case CharacterSet::Whitespaces:
        return u == u'\t' || c.category() == QChar::Separator_Space;
    case CharacterSet::Newlines:
        return newline;
    case CharacterSet::SpacesAndTabs:
        return u == u' ' || u == u'\t';
    }
    return false;
}

QString trimmed(const QString& text, CharacterSet set)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && contains(set, text.at(start)))
        ++start;
    while (end > start && contains(set, text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool isBlank(const QString& text)
{
    return trimmed(text).isEmpty();
}

QString capitalized(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            wordStart = true;
            out.append(c);
            continue;
        }
        out.append(wordStart ? c.toUpper() : c.toLower());
        wordStart = false;
    }
    return out;
}

bool isLetterMarkOrNumber(char32_t scalar)
{
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
}

} // namespace Text
