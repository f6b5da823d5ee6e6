#pragma once

#include <QString>
#include <optional>

// Finds where an edit's old text lies in a file when a model wrote it not quite letter
// for letter: first exactly, then with white space normalised, then line by line with
// each line trimmed, last with a few characters per line allowed to differ. Pure text;
// nothing here touches a file.
//
// Positions are UTF-16 indices of the searched QString, so the caller replaces
// `haystack.mid(match.start, match.length())` directly. Every strategy but the last runs
// in time linear in the two texts; the last one stops at a fixed work budget and then
// reports no match rather than run on.
namespace FuzzyPatch {

struct Match {
    qsizetype start = 0; // the half-open range [start, end) in the searched text
    qsizetype end = 0;
    double score = 0;
    QString mode; // "exact", "normalized-whitespace", "line-block" or "fuzzy-lines"

    qsizetype length() const { return end - start; }
    bool operator==(const Match&) const = default;
};

inline constexpr double kFuzzyThreshold = 0.72;

std::optional<Match> findRange(const QString& haystack, const QString& needle);

// ---- the strategies, exposed for their own tests ----------------------------------

// Each line trimmed of blanks at both ends and every run of white space inside it made
// one space; lines stay joined by LF.
QString normalize(const QString& text);

// The position in `text` of character offset `offset` of normalize(text): an offset on
// a line's first visible character maps to the line's start (before its indentation),
// the offset just after a line's last visible character to right after that character.
std::optional<qsizetype> indexAtNormalizedOffset(qsizetype offset, const QString& text);

struct ScoredRange {
    qsizetype start = 0;
    qsizetype end = 0;
    double score = 0;
    bool operator==(const ScoredRange&) const = default;
};

// The first run of lines whose trimmed texts equal the needle's trimmed lines, from the
// start of its first line to the end of its last (LF excluded).
std::optional<ScoredRange> lineBlockRange(const QString& haystack, const QString& needle);

// Edit distance in characters (code points).
int levenshtein(const QString& a, const QString& b);

// The window of as many lines as the needle whose mean line similarity is highest and at
// least `threshold`; the earlier window wins a tie.
std::optional<ScoredRange> looseLineBlockRange(const QString& haystack, const QString& needle,
                                               double threshold);

} // namespace FuzzyPatch
