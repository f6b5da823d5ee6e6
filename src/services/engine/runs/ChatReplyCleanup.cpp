#include "services/engine/runs/ChatReplyCleanup.h"

#include "services/chat/MessageFormatting.h"

#include <QStringView>
#include <vector>

// The two note patterns are matched by hand rather than with a regular expression:
// their leading \s* and .* backtrack over long blank or long lines, which makes a
// general engine quadratic on hostile replies. The scans below find the same matches
// (leftmost start, greedy parts) with a few precomputed tables, each in one pass.

namespace {

bool cleanupIsLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// The positions a scan needs, for one text.
struct CleanupTables {
    QStringView text;
    std::vector<qsizetype> nextNonSpace; // first index >= i that is not white space
    std::vector<qsizetype> lineEnd;      // first line terminator at or after i

    explicit CleanupTables(QStringView view)
        : text(view)
        , nextNonSpace(size_t(view.size()) + 1)
        , lineEnd(size_t(view.size()) + 1)
    {
        const qsizetype n = view.size();
        nextNonSpace[size_t(n)] = n;
        lineEnd[size_t(n)] = n;
        for (qsizetype i = n - 1; i >= 0; --i) {
            const QChar c = view[i];
            nextNonSpace[size_t(i)] = c.isSpace() ? nextNonSpace[size_t(i + 1)] : i;
            lineEnd[size_t(i)] = cleanupIsLineTerminator(c) ? i : lineEnd[size_t(i + 1)];
        }
    }

    qsizetype size() const { return text.size(); }
    qsizetype skipSpace(qsizetype i) const { return nextNonSpace[size_t(std::min(i, size()))]; }

    // Where a multi-line ^ matches: the start, and after a line terminator (not inside
    // a CR LF pair).
    bool isLineStart(qsizetype i) const
    {
        if (i == 0)
            return true;
        if (i >= size() || !cleanupIsLineTerminator(text[i - 1]))
            return false;
        return !(text[i - 1] == u'\r' && text[i] == u'\n');
    }

    bool hasAt(qsizetype i, QStringView word) const
    {
        return i >= 0 && i + word.size() <= size() && text.mid(i, word.size()) == word;
    }

    // The end of a match whose last part is .*\n? starting at `i`.
    qsizetype restOfLine(qsizetype i) const
    {
        qsizetype end = lineEnd[size_t(std::min(i, size()))];
        if (end < size() && text[end] == u'\n')
            ++end;
        return end;
    }
};

// Replaces each match found by `matchAt` (start -> end, or -1) by one line break,
// trying the line starts from left to right and going on after each match.
template <typename MatchAt>
QString replaceLineMatches(const QString& input, const CleanupTables& tables, MatchAt matchAt)
{
    QString out;
    qsizetype copied = 0;
    qsizetype p = 0;
    while (p < tables.size()) {
        if (!tables.isLineStart(p)) {
            ++p;
            continue;
        }
        const qsizetype end = matchAt(p);
        if (end < 0) {
            ++p;
            continue;
        }
        out += QStringView(input).mid(copied, p - copied);
        out += u'\n';
        copied = end;
        p = end > p ? end : p + 1;
    }
    if (copied == 0)
        return input;
    out += QStringView(input).mid(copied);
    return out;
}

} // namespace

namespace ChatReplyCleanup {

QString removeLimitNotes(const QString& text)
{
    static const QStringView kTopics[] = {u"too large", u"8k", u"output tokens", u"follow-ups",
                                          u"additional modules"};
    const CleanupTables tables(text);
    // Line starts inside one blank stretch reach the same ">", so its answer is reused.
    qsizetype lastQuote = -1;
    qsizetype lastEnd = -1;
    return replaceLineMatches(text, tables, [&](qsizetype p) -> qsizetype {
        const qsizetype quote = tables.skipSpace(p);
        if (quote >= tables.size() || text[quote] != u'>')
            return -1;
        if (quote == lastQuote)
            return lastEnd;
        lastQuote = quote;
        lastEnd = -1;
        const qsizetype note = tables.skipSpace(quote + 1);
        if (!tables.hasAt(note, u"Note:"))
            return -1;
        const qsizetype from = note + 5;
        const QStringView rest = QStringView(text).mid(from, tables.lineEnd[size_t(from)] - from);
        for (QStringView topic : kTopics) {
            if (rest.contains(topic)) {
                lastEnd = tables.restOfLine(from);
                break;
            }
        }
        return lastEnd;
    });
}

QString removeTokenLimitLines(const QString& text)
{
    const CleanupTables tables(text);
    const qsizetype n = tables.size();
    // Where "8k\s+output\s+tokens" starting at i ends, else -1.
    std::vector<qsizetype> phraseEnd(size_t(n) + 1, -1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (!tables.hasAt(i, u"8k"))
            continue;
        const qsizetype output = tables.skipSpace(i + 2);
        if (output == i + 2 || !tables.hasAt(output, u"output"))
            continue;
        const qsizetype tokens = tables.skipSpace(output + 6);
        if (tokens == output + 6 || !tables.hasAt(tokens, u"tokens"))
            continue;
        phraseEnd[size_t(i)] = tokens + 6;
    }
    // ~?\s* from k, then the phrase: where the phrase would have to start.
    const auto phraseStartFrom = [&](qsizetype k) -> qsizetype {
        if (k >= n)
            return n;
        if (text[k] == u'~')
            return tables.skipSpace(k + 1);
        return tables.skipSpace(k);
    };
    return replaceLineMatches(text, tables, [&](qsizetype p) -> qsizetype {
        // The greedy .* tries the longest line prefix first.
        for (qsizetype k = tables.lineEnd[size_t(p)]; k >= p; --k) {
            const qsizetype start = phraseStartFrom(k);
            if (start < n && phraseEnd[size_t(start)] >= 0)
                return tables.restOfLine(phraseEnd[size_t(start)]);
        }
        return -1;
    });
}

QString collapseBlankLines(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == u'\n' ? run + 1 : 0;
        if (run <= 2)
            out += c;
    }
    return out;
}

QString clean(const QString& reply)
{
    QString text = MessageFormatting::stripToolJSON(reply);
    text = removeLimitNotes(text);
    text = removeTokenLimitLines(text);
    return collapseBlankLines(text).trimmed();
}

} // namespace ChatReplyCleanup
