/*
 * Collects the line breaks and password matches of one text on the first query, then answers from
 * those sorted lists; the text must not change between queries, as the positions are not rebuilt.
 */
#include "services/foundation/SecretRuleTail.h"

#include "services/foundation/AnchoredPattern.h"
#include "services/foundation/RedactionPass.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The characters ICU's "." does not cross.
bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == 0x0B || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

SecretRuleTail::SecretRuleTail(const QString& text, const QRegularExpression& keyword,
                               const AnchoredPattern& whole)
    : m_text(text), m_keyword(keyword), m_whole(whole)
{
}

void SecretRuleTail::build()
{
    m_built = true;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (isLineBreak(m_text.at(i).unicode()))
            m_breaks.push_back(i);
    }
    qsizetype position = 0;
    while (true) {
        const QRegularExpressionMatch hit =
            m_keyword.match(m_text, position, QRegularExpression::NormalMatch, RedactionPass::kMatchOptions);
        if (!hit.hasMatch())
            break;
        const qsizetype start = hit.capturedStart();
        // Moves on before a check below can reject the hit, so the loop always advances and
        // m_starts stays ascending for the binary search.
        position = start + 1;
        if (RedactionPass::asciiWordStart(m_text, start) == false)
            continue;
        const AnchoredPattern::Match m = m_whole.matchAt(m_text, start);
        if (m.hasMatch()) {
            m_starts.push_back(start);
            m_ends.push_back(m.capturedEnd());
        }
    }
}

std::optional<qsizetype> SecretRuleTail::endOfLastOnLine(qsizetype from)
{
    if (!m_built)
        build();
    const auto lineBreak = std::lower_bound(m_breaks.cbegin(), m_breaks.cend(), from);
    const qsizetype lineEnd = lineBreak == m_breaks.cend() ? m_text.size() : *lineBreak;
    // Only the start must lie before the line end; the value may follow on the next line. For
    // "root@1 password", a line feed and "abc", with `from` 6, lineEnd is 15, start 7 is chosen
    // and 19 returned.
    const auto after = std::lower_bound(m_starts.cbegin(), m_starts.cend(), lineEnd);
    if (after == m_starts.cbegin())
        return std::nullopt;
    const auto last = std::prev(after);
    // The nearest start may lie before `from`, even on an earlier line.
    if (*last < from)
        return std::nullopt;
    return m_ends[size_t(last - m_starts.cbegin())];
}
