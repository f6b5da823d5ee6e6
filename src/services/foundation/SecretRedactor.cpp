#include "services/foundation/SecretRedactor.h"

#include "services/foundation/RedactionPass.h"
#include "services/foundation/SecretForms.h"
#include "services/foundation/SecretPattern.h"
#include "services/foundation/SecretRuleTail.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

using RedactionPass::Candidate;
using RedactionPass::Outcome;

namespace {

QRegularExpression compile(const char16_t* source)
{
    return SecretPattern::compile(source);
}

// A rule found by its keyword and then matched whole at that one place. Quantifiers
// that a following literal or space class makes deterministic are written possessive,
// so that a failing place costs no more than the text it read.
struct AnchoredRule {
    QRegularExpression keyword;
    AnchoredPattern whole;    // begins at the keyword; group "secret", when present, is masked
    bool startsWord = false;  // the keyword must begin a word ({<b} in `whole`)
    int maskedGroup = 0;

    AnchoredRule(const char16_t* keywordSource, const char16_t* wholeSource, bool word)
        : keyword(compile(keywordSource)), whole(SecretPattern::anchored(wholeSource)), startsWord(word)
    {
        maskedGroup = std::max(0, whole.groupIndex(QStringLiteral("secret")));
    }

    Outcome matchAt(const QString& text, const Candidate& candidate) const
    {
        if (startsWord && RedactionPass::asciiWordStart(text, candidate.start) == false)
            return Outcome::none();
        const AnchoredPattern::Match m = whole.matchAt(text, candidate.start);
        if (!m.hasMatch())
            return Outcome::none();
        return Outcome::mask(m.capturedStart(maskedGroup), m.capturedEnd(maskedGroup), m.capturedEnd());
    }
};

struct Rules {
    // The ten rules, in their order. Each is written first as in ICU's dialect.
    // (?i)\bpassword\s*(?:is|:|=)\s*\S+
    AnchoredRule passwordIs{u"(?i)pa{ss}word", u"(?i){<b}pa{ss}word{s}*+(?:is|:|=){s}*+{S}++", true};
    // (?i)\b(?:login|user(?:name)?)\s+\S+\s+password\s+\S+
    AnchoredRule loginPassword{u"(?i)(?:login|user)",
                               u"(?i){<b}(?:login|user(?:name)?){s}++{S}++{s}++pa{ss}word{s}++{S}++", true};
    // (?i)\b(?:api[_-]?key|token|secret)\s*[:=]\s*\S+ ; a value masked already is left
    // with its name ("Secret: [SECRET_REDACTED]"), so masking twice changes nothing.
    AnchoredRule keySetting{u"(?i)(?:api|token|secret)",
                            u"(?i){<b}(?:api[_-]?key|token|secret){s}*+[:=]{s}*+(?!\\[SECRET_REDACTED\\](?!{S})){S}++", true};
    // (?i)\b(?:pass(?:word)?|pwd)\s*[:=]\s*\S+
    AnchoredRule passSetting{u"(?i)(?:pa{ss}|pwd)", u"(?i){<b}(?:pa{ss}(?:word)?|pwd){s}*+[:=]{s}*+(?!\\[SECRET_REDACTED\\](?!{S})){S}++",
                            true};
    // (?i)\bhere\s+is\s+(?:ip|host)\s+\d+\.\d+\.\d+\.\d+.*\bpassword\b\s+\S+ - the part
    // up to ".*"; the rest is SecretRuleTail's.
    AnchoredRule hereIsHost{u"(?i)here",
                            u"(?i){<b}here{s}++is{s}++(?:ip|ho{st}){s}++{d}++\\.{d}++\\.{d}++\\.{d}++", true};
    // (?i)\b(?:root|admin|vodozev)@[\d\.]+.*\bpassword\b\s+\S+ - likewise.
    AnchoredRule loginAtAddress{u"(?i)(?:root|admin|vodozev)@",
                                u"(?i){<b}(?:root|admin|vodozev)@[\\p{Nd}.]++", true};
    // (?i)sshpass\s+-p\s+['"]?[^'"\s]+['"]?
    AnchoredRule sshpass{u"(?i){ss}hpa{ss}",
                         u"(?i){ss}hpa{ss}{s}++-p{s}++['\"]?[^'\"\\p{White_Space}]++['\"]?", false};
    // An OpenAI secret key: "sk-" and at least 20 letters or digits (case-sensitive).
    AnchoredRule openAIKey{u"sk-", u"sk-[a-zA-Z0-9]{20,}+", false};
    // Bearer\s+[a-zA-Z0-9._-]+ (case-sensitive; SecretForms takes the other cases, and a
    // token after them)
    AnchoredRule bearer{u"Bearer", u"Bearer{s}++[a-zA-Z0-9._-]++", false};
    // (?i)(?:password|secret|token)\s+for\s+\S+@\S+\s+is\s+\S+ - "\S+@\S+" is one word
    // with an "@" after its first character and before its last.
    AnchoredRule secretForUser{u"(?i)(?:pa{ss}word|secret|token)",
                               u"(?i)(?:pa{ss}word|secret|token){s}++for{s}++"
                               u"{S}[^@\\p{White_Space}]*+@{S}++{s}++is{s}++{S}++",
                               false};

    // "password" as ICU's whole word with a value after it, for the tails above.
    QRegularExpression passwordWord = compile(u"(?i)pa{ss}word");
    AnchoredPattern passwordValue = SecretPattern::anchored(u"(?i){<b}pa{ss}word{b>}{s}++{S}++");
};

const Rules& rules()
{
    static const Rules compiled;
    return compiled;
}

QString pass(const QString& text, const AnchoredRule& rule)
{
    return RedactionPass::run(
        text, rule.keyword,
        [&rule](const QString& t, const Candidate& c) { return rule.matchAt(t, c); },
        SecretRedactor::kReplacement);
}

// "here is ip …" and "root@…": the anchored beginning, then the last "password <value>"
// on its line.
QString passWithTail(const QString& text, const AnchoredRule& head, const Rules& all)
{
    SecretRuleTail tail(text, all.passwordWord, all.passwordValue);
    return RedactionPass::run(
        text, head.keyword,
        [&](const QString& t, const Candidate& c) {
            const Outcome start = head.matchAt(t, c);
            if (!start.matched)
                return Outcome::none();
            const auto end = tail.endOfLastOnLine(start.maskEnd);
            return end ? Outcome::mask(c.start, *end, *end) : Outcome::none();
        },
        SecretRedactor::kReplacement);
}

// Tells, for the whole text at once, which passes can have no keyword in it, so that
// each of those is skipped instead of searched for. Most texts hold few keywords, and
// one reading of the text costs far less than a regular-expression search per rule.
//
// The text is read as ASCII lower case; other characters match no keyword letter. That is
// exact for the keywords: they are ASCII, and the only other characters that a
// case-insensitive keyword can match are the long s, KELVIN SIGN and the spellings of
// "ss" and "st"; a text holding one of those has every pass run.
class KeywordFilter {
public:
    // Every word a pass may ask about, lower case; a pass names its words by their bits.
    static constexpr const char* kWords[] = {
        "password", "login", "user", "api", "token", "secret", "pass", "pwd",
        "here", "root@", "admin@", "vodozev@", "sshpass", "sk-", "bearer",
    };
    static consteval std::uint64_t words(std::initializer_list<std::string_view> list)
    {
        std::uint64_t bits = 0;
        for (const std::string_view text : list) {
            std::size_t w = 0;
            while (w < std::size(kWords) && text != kWords[w])
                ++w;
            if (w == std::size(kWords))
                throw "not a word of kWords"; // a compile error
            bits |= std::uint64_t(1) << w;
        }
        return bits;
    }

    explicit KeywordFilter(const QString& text) { read(text); }

    // Whether a pass whose keyword needs one of `words` may find one.
    bool mayHold(std::uint64_t words) const { return m_everyPass || (m_found & words); }

    // After a pass: a masked text is read again ("[SECRET_REDACTED]" holds a keyword).
    void update(const QString& before, const QString& after)
    {
        if (after.constData() != before.constData())
            read(after);
    }

private:
    static_assert(std::size(kWords) <= 64);

    static char16_t lowered(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

    static bool foldsToAscii(char16_t c)
    {
        return c == 0xDF || c == 0x17F || c == 0x1E9E || c == 0x212A || c == 0xFB05 || c == 0xFB06;
    }

    // For each ASCII character, the words it may begin, and the words it may be the
    // second letter of (every word of one letter): most places are ruled out by both.
    struct Letters {
        std::array<std::uint64_t, 128> first{};
        std::array<std::uint64_t, 129> second{}; // the last for the end of the text
        Letters()
        {
            for (std::size_t w = 0; w < std::size(kWords); ++w) {
                first[std::size_t(kWords[w][0])] |= std::uint64_t(1) << w;
                if (kWords[w][1] == 0) {
                    for (std::uint64_t& words : second)
                        words |= std::uint64_t(1) << w;
                } else {
                    second[std::size_t(kWords[w][1])] |= std::uint64_t(1) << w;
                }
            }
        }
    };

    void read(const QString& text)
    {
        static const Letters letters;
        m_found = 0;
        m_everyPass = false;
        const char16_t* d = QStringView(text).utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = d[i];
            if (c >= 0x80) {
                if (foldsToAscii(c)) {
                    m_everyPass = true;
                    return;
                }
                continue;
            }
            std::uint64_t candidates = letters.first[lowered(c)];
            if (!candidates)
                continue;
            const char16_t next = i + 1 < n ? lowered(d[i + 1]) : 128;
            candidates &= letters.second[std::min<char16_t>(next, 128)];
            candidates &= ~m_found;
            while (candidates) {
                const int w = std::countr_zero(candidates);
                candidates &= candidates - 1;
                const char* word = kWords[w];
                qsizetype k = 1;
                while (word[k] && i + k < n && lowered(d[i + k]) == char16_t(word[k]))
                    ++k;
                if (!word[k])
                    m_found |= std::uint64_t(1) << w;
            }
        }
    }

    std::uint64_t m_found = 0; // a bit for each word of kWords in the text
    bool m_everyPass = false;
};

} // namespace

namespace SecretRedactor {

QString redact(const QString& text)
{
    const Rules& r = rules();
    QString result = RedactionPass::validUtf16(text);
    KeywordFilter filter(result);
    const auto run = [&](std::uint64_t keywords, const auto& pass) {
        if (!filter.mayHold(keywords))
            return;
        QString next = pass(result);
        filter.update(result, next);
        result = std::move(next);
    };
    const auto anchored = [](const AnchoredRule& rule) {
        return [&rule](const QString& t) { return pass(t, rule); };
    };
    const auto withTail = [&r](const AnchoredRule& rule) {
        return [&rule, &r](const QString& t) { return passWithTail(t, rule, r); };
    };
    // Each list holds a word that every match of the rule's keyword holds (a wider one for
    // the case-sensitive keywords).
    run(KeywordFilter::words({"password"}), anchored(r.passwordIs));
    run(KeywordFilter::words({"login", "user"}), anchored(r.loginPassword));
    run(KeywordFilter::words({"api", "token", "secret"}), anchored(r.keySetting));
    run(KeywordFilter::words({"pass", "pwd"}), anchored(r.passSetting));
    run(KeywordFilter::words({"here"}), withTail(r.hereIsHost));
    run(KeywordFilter::words({"root@", "admin@", "vodozev@"}), withTail(r.loginAtAddress));
    run(KeywordFilter::words({"sshpass"}), anchored(r.sshpass));
    run(KeywordFilter::words({"sk-"}), anchored(r.openAIKey));
    run(KeywordFilter::words({"bearer"}), anchored(r.bearer));
    run(KeywordFilter::words({"password", "secret", "token"}), anchored(r.secretForUser));
    // Then every other credential form, in one reading of the text.
    return SecretForms::mask(result, kReplacement);
}

void prepare()
{
    // A short text with a name that introduces a value reaches every table.
    (void)redact(QStringLiteral("password=prepare token=prepare"));
}

} // namespace SecretRedactor
