#pragma once

#include <QRegularExpression>
#include <QString>
#include <functional>
#include <optional>


// One left-to-right masking pass over a text, driven by a cheap search for the place
// where a secret could begin. The search names each candidate; the caller's matcher
// decides at that one place whether a secret is there and which part of it to mask.
// Matches never overlap: the search goes on after the end of the last one. Linear in
// the text as long as the matcher's work at a candidate does not grow with the number
// of candidates, which is why the matchers are anchored and never scan freely.
namespace RedactionPass {

struct Candidate {
    qsizetype start = 0; // where the search's match begins
    qsizetype end = 0;   // and ends
    qsizetype floor = 0; // the end of the previous match: nothing before it may be masked
};

struct Outcome {
    bool matched = false;
    qsizetype maskStart = 0; // the part replaced, when matched
    qsizetype maskEnd = 0;
    // Where the search goes on: the match's end, or a later place when the matcher
    // knows nothing can begin before it; never before the candidate's start + 1.
    qsizetype resumeAt = 0;

    static Outcome none(qsizetype resumeAt = 0) { return {false, 0, 0, resumeAt}; }
    static Outcome mask(qsizetype start, qsizetype end, qsizetype resumeAt)
    {
        return {true, start, end, resumeAt};
    }
};

using Matcher = std::function<Outcome(const QString& text, const Candidate& candidate)>;

// Every search of a pass uses these options, and an AnchoredPattern's match skips the same
// check. PCRE2 would otherwise check the whole text for valid UTF-16 on every call, which
// makes a pass quadratic; the text is therefore made valid once, before the first pass
// (see validUtf16).
inline constexpr auto kMatchOptions = QRegularExpression::DontCheckSubjectStringMatchOption;

// The text with every lone surrogate replaced by U+FFFD, which the searches require and
// which no encoding to UTF-8 keeps anyway; the same text when it is valid.
QString validUtf16(const QString& text);

// The text with every matched part replaced by `replacement`. `text` must be valid UTF-16.
QString run(const QString& text, const QRegularExpression& search, const Matcher& matcher,
            QStringView replacement);

// Settles the common case of a word start without a regular expression: at the start of
// the text, or after an ASCII character, the answer is known (ASCII has no characters
// that a word-boundary test steps over). Nothing when the character before is not ASCII.
std::optional<bool> asciiWordStart(const QString& text, qsizetype at);

} // namespace RedactionPass
