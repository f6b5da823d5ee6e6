#include "services/tools/FuzzyPatch.h"

#include <QList>
#include <vector>

namespace FuzzyPatch {

namespace {

// Horizontal white space. A carriage return counts too, so that the lines of a file
// saved with CRLF endings compare equal to the same lines written with LF.
bool isBlank(QChar c)
{
    return c != u'\n' && c.isSpace();
}

struct Line {
    qsizetype start = 0; // first character
    qsizetype end = 0;   // the LF, or the end of the text
};

std::vector<Line> splitLines(const QString& text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0) {
            lines.push_back({start, text.size()});
            return lines;
        }
        lines.push_back({start, lf});
        start = lf + 1;
    }
}

// The visible part of a line: [first, last] of its non-blank characters, or empty.
struct Visible {
    qsizetype first = 0;
    qsizetype last = -1;
    bool empty() const { return last < first; }
};

Visible visiblePart(const QString& text, const Line& line)
{
    Visible v{line.start, line.start - 1};
    qsizetype first = line.start;
    while (first < line.end && isBlank(text[first]))
        ++first;
    if (first == line.end)
        return v;
    qsizetype last = line.end - 1;
    while (isBlank(text[last]))
        --last;
    return {first, last};
}

QString trimmedLine(const QString& text, const Line& line)
{
    const Visible v = visiblePart(text, line);
    return v.empty() ? QString() : text.mid(v.first, v.last - v.first + 1);
}

std::vector<QString> trimmedLines(const QString& text, const std::vector<Line>& lines)
{
    std::vector<QString> out;
    out.reserve(lines.size());
    for (const Line& line : lines)
        out.push_back(trimmedLine(text, line));
    return out;
}

// The normalised text and, for each of its offsets (one past the end included), the
// position in the original text that the offset stands for.
struct Normalized {
    QString text;
    std::vector<qsizetype> positions;
};

Normalized normalizeWithMap(const QString& text)
{
    Normalized out;
    out.text.reserve(text.size());
    out.positions.reserve(text.size() + 1);
    const auto append = [&](QChar c, qsizetype position) {
        out.text.append(c);
        out.positions.push_back(position);
    };
    const std::vector<Line> lines = splitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const Visible v = visiblePart(text, line);
        // Where the line's normalised text ends: after its last visible character.
        qsizetype lineEndPosition = line.start;
        if (!v.empty()) {
            bool atLineStart = true;
            qsizetype p = v.first;
            while (p <= v.last) {
                if (isBlank(text[p])) {
                    const qsizetype runStart = p;
                    while (isBlank(text[p]))
                        ++p;
                    append(u' ', runStart);
                    continue;
                }
                append(text[p], atLineStart ? line.start : p);
                atLineStart = false;
                ++p;
            }
            lineEndPosition = v.last + 1;
        }
        if (i + 1 < lines.size())
            append(u'\n', lineEndPosition);
        else
            out.positions.push_back(lineEndPosition);
    }
    return out;
}

// The first index s at which lines[s .. s + pattern.size()) equal the pattern, in time
// linear in the number of lines (Knuth-Morris-Pratt over whole lines).
std::optional<size_t> firstLineRun(const std::vector<QString>& lines, const std::vector<QString>& pattern)
{
    const size_t n = pattern.size();
    if (n == 0 || lines.size() < n)
        return std::nullopt;
    std::vector<size_t> failure(n, 0);
    for (size_t i = 1, k = 0; i < n; ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = failure[k - 1];
        if (pattern[i] == pattern[k])
            ++k;
        failure[i] = k;
    }
    for (size_t i = 0, k = 0; i < lines.size(); ++i) {
        while (k > 0 && lines[i] != pattern[k])
            k = failure[k - 1];
        if (lines[i] == pattern[k])
            ++k;
        if (k == n)
            return i + 1 - n;
    }
    return std::nullopt;
}

bool isBlankText(const QString& text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// The fuzzy pass compares every line pair of every window; past this many steps of the
// edit-distance table it gives up, so a large file cannot stall the edit tool.
constexpr qint64 kFuzzyWorkBudget = 40'000'000;

} // namespace

QString normalize(const QString& text)
{
    return normalizeWithMap(text).text;
}

std::optional<qsizetype> indexAtNormalizedOffset(qsizetype offset, const QString& text)
{
    if (offset < 0)
        return std::nullopt;
    const Normalized normalized = normalizeWithMap(text);
    if (offset >= qsizetype(normalized.positions.size()))
        return std::nullopt;
    return normalized.positions[size_t(offset)];
}

std::optional<ScoredRange> lineBlockRange(const QString& haystack, const QString& needle)
{
    const std::vector<Line> hayLines = splitLines(haystack);
    const std::vector<QString> wanted = trimmedLines(needle, splitLines(needle));
    const auto start = firstLineRun(trimmedLines(haystack, hayLines), wanted);
    if (!start)
        return std::nullopt;
    return ScoredRange{hayLines[*start].start, hayLines[*start + wanted.size() - 1].end, 0.85};
}

int levenshtein(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    std::vector<int> row(size_t(y.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int above = row[size_t(j)];
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row.back();
}

std::optional<ScoredRange> looseLineBlockRange(const QString& haystack, const QString& needle, double threshold)
{
    const std::vector<Line> hayLines = splitLines(haystack);
    const std::vector<QString> hay = trimmedLines(haystack, hayLines);
    const std::vector<QString> wanted = trimmedLines(needle, splitLines(needle));
    const size_t n = wanted.size();
    if (hay.size() < n || n == 0)
        return std::nullopt;

    // Code-point lengths, for the distance's divisor and a cheap upper bound.
    const auto lengths = [](const std::vector<QString>& lines) {
        std::vector<qsizetype> out;
        out.reserve(lines.size());
        for (const QString& line : lines)
            out.push_back(line.toUcs4().size());
        return out;
    };
    const std::vector<qsizetype> hayLength = lengths(hay);
    const std::vector<qsizetype> wantedLength = lengths(wanted);

    const auto similarity = [&](size_t h, size_t w, qint64& work) -> double {
        if (hay[h] == wanted[w])
            return 1.0;
        if (hay[h].isEmpty() || wanted[w].isEmpty())
            return 0.0;
        work += qint64(hayLength[h]) * qint64(wantedLength[w]);
        const double longer = double(std::max(hayLength[h], wantedLength[w]));
        return 1.0 - double(levenshtein(hay[h], wanted[w])) / longer;
    };
    // No pair can score more than its length difference allows.
    const auto bound = [&](size_t h, size_t w) -> double {
        if (hay[h] == wanted[w])
            return 1.0;
        if (hay[h].isEmpty() || wanted[w].isEmpty())
            return 0.0;
        const double longer = double(std::max(hayLength[h], wantedLength[w]));
        return 1.0 - double(std::abs(hayLength[h] - wantedLength[w])) / longer;
    };

    constexpr double kEpsilon = 1e-9; // a mean of exactly the threshold is accepted
    std::optional<size_t> best;
    double bestScore = 0;
    qint64 work = 0;
    for (size_t s = 0; s + n <= hay.size(); ++s) {
        double ceiling = 0;
        for (size_t j = 0; j < n; ++j)
            ceiling += bound(s + j, j);
        work += qint64(n);
        ceiling /= double(n);
        if (ceiling + kEpsilon < threshold || (best && ceiling <= bestScore))
            continue;
        double sum = 0;
        for (size_t j = 0; j < n; ++j)
            sum += similarity(s + j, j, work);
        if (work > kFuzzyWorkBudget)
            return std::nullopt;
        const double score = sum / double(n);
        if (score + kEpsilon >= threshold && (!best || score > bestScore)) {
            best = s;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    // The first run of lines that reads like the winning window, which may lie earlier.
    const std::vector<QString> window(hay.begin() + qsizetype(*best), hay.begin() + qsizetype(*best + n));
    const size_t start = firstLineRun(hay, window).value_or(*best);
    return ScoredRange{hayLines[start].start, hayLines[start + n - 1].end, bestScore};
}

std::optional<Match> findRange(const QString& haystack, const QString& needle)
{
    if (needle.isEmpty())
        return std::nullopt;
    if (const qsizetype at = haystack.indexOf(needle); at >= 0)
        return Match{at, at + needle.size(), 1.0, QStringLiteral("exact")};
    // Old text of nothing but white space would match the first blank anywhere.
    if (isBlankText(needle))
        return std::nullopt;

    const Normalized hay = normalizeWithMap(haystack);
    const QString wanted = normalize(needle);
    if (const qsizetype at = hay.text.indexOf(wanted); at >= 0) {
        return Match{hay.positions[size_t(at)], hay.positions[size_t(at + wanted.size())], 0.95,
                     QStringLiteral("normalized-whitespace")};
    }
    if (const auto block = lineBlockRange(haystack, needle))
        return Match{block->start, block->end, 0.85, QStringLiteral("line-block")};
    if (const auto loose = looseLineBlockRange(haystack, needle, kFuzzyThreshold))
        return Match{loose->start, loose->end, loose->score, QStringLiteral("fuzzy-lines")};
    return std::nullopt;
}

} // namespace FuzzyPatch
