#include "services/foundation/AnchoredPattern.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

QString errorText(int code)
{
    PCRE2_UCHAR16 buffer[256];
    const int length = pcre2_get_error_message_16(code, buffer, sizeof buffer / sizeof buffer[0]);
    return length > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length)
                      : QStringLiteral("error %1").arg(code);
}

} // namespace

AnchoredPattern::AnchoredPattern(const QString& pattern)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(QStringView(pattern).utf16()),
                                           PCRE2_SIZE(pattern.size()), PCRE2_UTF, &error, &offset, nullptr);
    if (!code) {
        m_error = errorText(error) + QStringLiteral(" at offset %1").arg(qsizetype(offset));
        return;
    }
    m_code.reset(code, pcre2_code_free_16);
}

int AnchoredPattern::groupIndex(const QString& name) const
{
    if (!m_code || name.isEmpty())
        return -1;
    // The name must end with a zero: utf16() adds one to this copy alone, never to the
    // caller's string.
    QString terminated = name;
    const int number
        = pcre2_substring_number_from_name_16(m_code.get(), reinterpret_cast<PCRE2_SPTR16>(terminated.utf16()));
    return number > 0 ? number : -1;
}

AnchoredPattern::Match AnchoredPattern::matchAt(const QString& text, qsizetype at) const
{
    Match match;
    if (!m_code || at < 0 || at > text.size())
        return match;
    std::unique_ptr<pcre2_match_data_16, decltype(&pcre2_match_data_free_16)> data(
        pcre2_match_data_create_from_pattern_16(m_code.get(), nullptr), pcre2_match_data_free_16);
    if (!data)
        return match;
    // An error (a match or heap limit reached) counts as no match, as it does for
    // QRegularExpression.
    // Through a view: QString::utf16() copies a literal's or a raw string's characters into
    // the string object itself to end them with a zero, a write that threads matching the
    // same text at once race on (one copy leaked) and that repeats the copy at every match
    // of a raw text. PCRE2 takes the length and needs no zero.
    const int pairs = pcre2_match_16(m_code.get(), reinterpret_cast<PCRE2_SPTR16>(QStringView(text).utf16()),
                                     PCRE2_SIZE(text.size()), PCRE2_SIZE(at), PCRE2_ANCHORED | PCRE2_NO_UTF_CHECK,
                                     data.get(), nullptr);
    if (pairs <= 0)
        return match;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer_16(data.get());
    const int groups = int(pcre2_get_ovector_count_16(data.get()));
    match.m_offsets.assign(size_t(groups) * 2, -1);
    for (int i = 0; i < pairs * 2; ++i) {
        if (vector[i] != PCRE2_UNSET)
            match.m_offsets[size_t(i)] = qsizetype(vector[i]);
    }
    return match;
}

qsizetype AnchoredPattern::Match::capturedStart(int group) const
{
    const size_t index = size_t(group) * 2;
    return group >= 0 && index + 1 < m_offsets.size() ? m_offsets[index] : -1;
}

qsizetype AnchoredPattern::Match::capturedEnd(int group) const
{
    const size_t index = size_t(group) * 2 + 1;
    return group >= 0 && index < m_offsets.size() ? m_offsets[index] : -1;
}

qsizetype AnchoredPattern::Match::capturedLength(int group) const
{
    const qsizetype start = capturedStart(group);
    const qsizetype end = capturedEnd(group);
    return start >= 0 && end >= start ? end - start : 0;
}
