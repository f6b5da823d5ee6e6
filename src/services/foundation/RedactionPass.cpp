/*
 * Runs the masking loop shared by the redaction matchers, with two helpers for the text around it.
 * The text goes through validUtf16() first, since run() searches without checking it;
 * asciiWordStart() gives a matcher a quick answer at a candidate.
 */
#include "services/foundation/RedactionPass.h"

#include <QRegularExpression>

#include <algorithm>

namespace RedactionPass {

QString run(const QString& text, const QRegularExpression& search, const Matcher& matcher,
            QStringView replacement)
{
    QString result;
    qsizetype copied = 0;
    qsizetype position = 0;
    qsizetype floor = 0;
    bool changed = false;
    while (position <= text.size()) {
        const QRegularExpressionMatch hit =
            search.match(text, position, QRegularExpression::NormalMatch, kMatchOptions);
        if (!hit.hasMatch())
            break;
        const Candidate candidate{hit.capturedStart(), hit.capturedEnd(), floor};
        const Outcome outcome = matcher(text, candidate);
        if (outcome.matched) {
            if (!changed)
                result.reserve(text.size());
            changed = true;
            // Copies the untouched text since the last mask, so a mask may not start before
            // `copied`. In "a key=XY b" with mask 6 to 8, this appends "a key=", the replacement
            // follows, and " b" is added after the loop.
            result.append(QStringView(text).mid(copied, outcome.maskStart - copied));
            result.append(replacement);
            copied = outcome.maskEnd;
            floor = outcome.resumeAt;
        }
        // Moves at least one place past the candidate's start, so the loop ends even when the
        // matcher returns none() with its default 0 or the search matches nothing wide.
        position = std::max(outcome.resumeAt, candidate.start + 1);
    }
    if (!changed)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

QString validUtf16(const QString& text)
{
    if (text.isValidUtf16())
        return text;
    QString valid = text;
    for (qsizetype i = 0; i < valid.size(); ++i) {
        // A proper pair is stepped over as a whole; a lone half is replaced one unit for one, so
        // the length and all offsets stay the same.
        const QChar c = valid.at(i);
        if (c.isHighSurrogate() && i + 1 < valid.size() && valid.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            valid[i] = QChar::ReplacementCharacter;
    }
    return valid;
}

// For a candidate at "key", "-key" gives true, "_key" false and "ékey" nothing, which leaves the
// decision to the caller.
std::optional<bool> asciiWordStart(const QString& text, qsizetype at)
{
    if (at == 0)
        return true;
    const char16_t before = text.at(at - 1).unicode();
    if (before >= 0x80)
        return std::nullopt;
    const bool wordCharacter = (before >= u'a' && before <= u'z') || (before >= u'A' && before <= u'Z')
                               || (before >= u'0' && before <= u'9') || before == u'_';
    return !wordCharacter;
}

} // namespace RedactionPass
