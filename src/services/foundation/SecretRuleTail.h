#pragma once

#include <QString>
#include <optional>
#include <vector>

class AnchoredPattern;
class QRegularExpression;

// The tail two masking rules share: ".*\bpassword\b\s+\S+" after their beginning. The
// greedy ".*" stops at the line's end, so the tail always ends with the last
// "password <value>" that begins on that line. Finding it by backtracking from the line's
// end costs the whole line for each beginning; this finds every "password <value>" and
// every line break once per text, then answers each beginning by binary search.
class SecretRuleTail {
public:
    // `keyword` finds the word "password"; `whole` matches "password <value>" anchored.
    // Both must outlive this object, and so must `text`.
    SecretRuleTail(const QString& text, const QRegularExpression& keyword, const AnchoredPattern& whole);

    // The end of the last "password <value>" that begins at or after `from` on the line
    // that holds `from`; nothing when there is none.
    std::optional<qsizetype> endOfLastOnLine(qsizetype from);

private:
    void build();

    const QString& m_text;
    const QRegularExpression& m_keyword;
    const AnchoredPattern& m_whole;
    bool m_built = false;
    std::vector<qsizetype> m_starts; // of each "password <value>", ascending
    std::vector<qsizetype> m_ends;   // and where its value ends
    std::vector<qsizetype> m_breaks; // every line break, ascending
};
