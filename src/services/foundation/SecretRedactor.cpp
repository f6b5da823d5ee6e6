#include "services/foundation/SecretRedactor.h"

#include <QRegularExpression>
#include <array>

namespace {

// The masking rules were written for ICU's regular-expression dialect. PCRE2 reads
// several of its constructs differently, so each is spelled out here with ICU's
// meaning:
// - \s and \S: ICU means the White_Space property (PCRE2 adds U+180E under UCP, and
//   knows only ASCII spaces without it).
// - \d: any decimal digit (Nd), not only 0-9.
// - ".": never crosses a line break; ICU's line breaks are LF, VT, FF, CR, NEL, LS
//   and PS, while PCRE2 stops only at LF.
// - \b: ICU's word characters are Alphabetic, marks, Nd, Pc, ZWNJ and ZWJ, and it
//   steps over combining marks and format characters when it looks behind.
// - Case-insensitive literals: ICU compares them under full case folding, so "ß" and
//   "ẞ" match "ss" and the ligatures "ﬅ" and "ﬆ" match "st"; PCRE2 folds one
//   character to one character only.
constexpr QStringView kSpace = u"\\p{White_Space}";
constexpr QStringView kNonSpace = u"[^\\p{White_Space}]";
constexpr QStringView kDigit = u"\\p{Nd}";
constexpr QStringView kOnLine = u"[^\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]";
constexpr QStringView kFoldedSS = u"(?:ss|\\x{DF}|\\x{1E9E})";
constexpr QStringView kFoldedST = u"(?:st|\\x{FB05}|\\x{FB06})";
constexpr QStringView kWordChars = u"\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}";
constexpr QStringView kStepOver = u"\\p{Grapheme_Extend}\\p{Cf}";

// PCRE2 10.42 accepts only fixed-length look-behind, so the marks that ICU steps over
// are tried up to this many in a row; longer runs are not taken for a word start.
constexpr int kMaxSteppedOver = 8;

// ICU's \b where the next character is a word character: the character before,
// after stepping back over marks and format characters, is no word character (or
// there is none).
QString wordStart()
{
    const QString skipped = QStringLiteral("[%1]").arg(kStepOver);
    const QString base = QStringLiteral("[^%1%2]").arg(kWordChars, kStepOver);
    QStringList alternatives{QStringLiteral("^"), base};
    for (int count = 1; count <= kMaxSteppedOver; ++count) {
        const QString run = QStringLiteral("%1{%2}").arg(skipped).arg(count);
        alternatives << QStringLiteral("^") + run << base + run;
    }
    return QStringLiteral("(?<=%1)").arg(alternatives.join(QLatin1Char('|')));
}

// ICU's \b right after a word character: the next character is neither a word
// character nor one that ICU steps over (or there is none).
QString wordEnd()
{
    return QStringLiteral("(?![%1%2])").arg(kWordChars, kStepOver);
}

QString expand(QString pattern)
{
    const std::pair<const char*, QString> pieces[] = {
        {"{<b}", wordStart()},           {"{b>}", wordEnd()},
        {"{s}", kSpace.toString()},      {"{S}", kNonSpace.toString()},
        {"{d}", kDigit.toString()},      {"{.}", kOnLine.toString()},
        {"{ss}", kFoldedSS.toString()}, {"{st}", kFoldedST.toString()},
    };
    for (const auto& [placeholder, spelling] : pieces)
        pattern.replace(QLatin1String(placeholder), spelling);
    return pattern;
}

using Rules = std::array<QRegularExpression, 10>;

Rules compileRules()
{
    // Each rule as written in ICU's dialect, then in the spelling above.
    const char16_t* const sources[] = {
        // (?i)\bpassword\s*(?:is|:|=)\s*\S+
        u"(?i){<b}pa{ss}word{s}*(?:is|:|=){s}*{S}+",
        // (?i)\b(?:login|user(?:name)?)\s+\S+\s+password\s+\S+
        u"(?i){<b}(?:login|user(?:name)?){s}+{S}+{s}+pa{ss}word{s}+{S}+",
        // (?i)\b(?:api[_-]?key|token|secret)\s*[:=]\s*\S+
        u"(?i){<b}(?:api[_-]?key|token|secret){s}*[:=]{s}*{S}+",
        // (?i)\b(?:pass(?:word)?|pwd)\s*[:=]\s*\S+
        u"(?i){<b}(?:pa{ss}(?:word)?|pwd){s}*[:=]{s}*{S}+",
        // (?i)\bhere\s+is\s+(?:ip|host)\s+\d+\.\d+\.\d+\.\d+.*\bpassword\b\s+\S+
        u"(?i){<b}here{s}+is{s}+(?:ip|ho{st}){s}+{d}+\\.{d}+\\.{d}+\\.{d}+{.}*"
        u"{<b}pa{ss}word{b>}{s}+{S}+",
        // (?i)\b(?:root|admin|vodozev)@[\d\.]+.*\bpassword\b\s+\S+
        u"(?i){<b}(?:root|admin|vodozev)@[\\p{Nd}.]+{.}*{<b}pa{ss}word{b>}{s}+{S}+",
        // (?i)sshpass\s+-p\s+['"]?[^'"\s]+['"]?
        u"(?i){ss}hpa{ss}{s}+-p{s}+['\"]?[^'\"\\p{White_Space}]+['\"]?",
        // An OpenAI secret key: "sk-" and at least 20 letters or digits (case-sensitive).
        u"sk-[a-zA-Z0-9]{20,}",
        // Bearer\s+[a-zA-Z0-9._-]+ (case-sensitive)
        u"Bearer{s}+[a-zA-Z0-9._-]+",
        // (?i)(?:password|secret|token)\s+for\s+\S+@\S+\s+is\s+\S+
        u"(?i)(?:pa{ss}word|secret|token){s}+for{s}+{S}+@{S}+{s}+is{s}+{S}+",
    };
    Rules rules;
    for (size_t i = 0; i < rules.size(); ++i) {
        rules[i] = QRegularExpression(expand(QString::fromUtf16(sources[i])));
        // Compile now, while only this thread can see the rule, so that later
        // matches from many threads only read it.
        rules[i].optimize();
        Q_ASSERT_X(rules[i].isValid(), "SecretRedactor", qPrintable(rules[i].errorString()));
    }
    return rules;
}

const Rules& rules()
{
    static const Rules compiled = compileRules();
    return compiled;
}

} // namespace

namespace SecretRedactor {

QString redact(const QString& text)
{
    QString result = text;
    const QString replacement = kReplacement.toString();
    for (const QRegularExpression& rule : rules())
        result.replace(rule, replacement);
    return result;
}

} // namespace SecretRedactor
