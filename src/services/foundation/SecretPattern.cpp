#include "services/foundation/SecretPattern.h"

#include <QRegularExpression>
#include <QStringList>
#include <utility>

namespace {

// PCRE2 reads these differently from ICU:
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
constexpr QStringView kPatternSpace = u"\\p{White_Space}";
constexpr QStringView kPatternNonSpace = u"[^\\p{White_Space}]";
constexpr QStringView kPatternDigit = u"\\p{Nd}";
constexpr QStringView kPatternOnLine = u"[^\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]";
constexpr QStringView kPatternFoldedSS = u"(?:ss|\\x{DF}|\\x{1E9E})";
constexpr QStringView kPatternFoldedST = u"(?:st|\\x{FB05}|\\x{FB06})";
constexpr QStringView kPatternWordChars = u"\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}";
constexpr QStringView kPatternStepOver = u"\\p{Grapheme_Extend}\\p{Cf}";

// PCRE2 10.42 accepts only fixed-length look-behind, so the marks that ICU steps over
// are tried up to this many in a row; longer runs are not taken for a word start.
constexpr int kMaxSteppedOver = 8;

// ICU's \b where the next character is a word character: the character before,
// after stepping back over marks and format characters, is no word character (or
// there is none). Costly, so every rule tries it only where its keyword was found.
QString patternWordStart()
{
    const QString skipped = QStringLiteral("[%1]").arg(kPatternStepOver);
    const QString base = QStringLiteral("[^%1%2]").arg(kPatternWordChars, kPatternStepOver);
    QStringList alternatives{QStringLiteral("^"), base};
    for (int count = 1; count <= kMaxSteppedOver; ++count) {
        const QString run = QStringLiteral("%1{%2}").arg(skipped).arg(count);
        alternatives << QStringLiteral("^") + run << base + run;
    }
    return QStringLiteral("(?<=%1)").arg(alternatives.join(QLatin1Char('|')));
}

// ICU's \b right after a word character: the next character is neither a word
// character nor one that ICU steps over (or there is none).
QString patternWordEnd()
{
    return QStringLiteral("(?![%1%2])").arg(kPatternWordChars, kPatternStepOver);
}

// The rule with its placeholders spelled out in PCRE2's dialect.
QString spelled(const QString& source)
{
    static const std::pair<const char*, QString> pieces[] = {
        {"{<b}", patternWordStart()},           {"{b>}", patternWordEnd()},
        {"{s}", kPatternSpace.toString()},      {"{S}", kPatternNonSpace.toString()},
        {"{d}", kPatternDigit.toString()},      {"{.}", kPatternOnLine.toString()},
        {"{ss}", kPatternFoldedSS.toString()}, {"{st}", kPatternFoldedST.toString()},
    };
    QString pattern = source;
    for (const auto& [placeholder, spelling] : pieces)
        pattern.replace(QLatin1String(placeholder), spelling);
    return pattern;
}

} // namespace

namespace SecretPattern {

QRegularExpression compile(const QString& source)
{
    QRegularExpression compiled(spelled(source));
    // Compile now, while only this thread can see the rule, so that later matches from
    // many threads only read it.
    compiled.optimize();
    Q_ASSERT_X(compiled.isValid(), "SecretPattern", qPrintable(compiled.errorString() + u' ' + source));
    return compiled;
}

QRegularExpression compile(const char16_t* source)
{
    return compile(QString::fromUtf16(source));
}

AnchoredPattern anchored(const char16_t* source)
{
    AnchoredPattern compiled(spelled(QString::fromUtf16(source)));
    Q_ASSERT_X(compiled.isValid(), "SecretPattern", qPrintable(compiled.errorString() + u' ' + QString::fromUtf16(source)));
    return compiled;
}

} // namespace SecretPattern
