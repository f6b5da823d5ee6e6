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
#include <cstring>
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

// A value after an assignment or an option: quoted on one line (a JSON string with its
// escaped quotes), or up to white space.
// The replacement first, so that masking twice leaves what follows it alone.
#define QUOTED_OR_BARE u"(?<secret>\\[SECRET_REDACTED\\]|\"(?:[^\"\\\\\\n\\r]|\\\\.)++\"|'[^'\\n\\r]+'|{S}++)"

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

    // The key forms pasted every day, masked after the ten.
    AnchoredRule providerKey{u"sk-(?:ant|proj)-", u"{<b}sk-(?:ant|proj)-[A-Za-z0-9_-]{20,}+", true};
    AnchoredRule googleKey{u"AIza", u"{<b}AIza[0-9A-Za-z_-]{35,}+", true};
    AnchoredRule gitHubToken{u"gh[pousr]_|github_pat_",
                             u"{<b}(?:gh[pousr]_[A-Za-z0-9]{36,}+|github_pat_[A-Za-z0-9_]{22,}+)", true};
    // NAME_API_KEY=…, NAME_TOKEN: "…", MY_SECRET='…': the value only, the name stays.
    // The keyword ends the name; SecretRedactor finds where the name begins.
    AnchoredRule namedAssignment{
        u"(?i)(?:api_?key|token|secret(?:_access)?(?:_key)?|access_key|password|passwd)[\"']?[ \\t]*[:=]",
        u"(?i)(?:api_?key|token|secret(?:_access)?(?:_key)?|access_key|password|passwd)[\"']?[ \\t]*+[:=]"
        u"[ \\t]*+" QUOTED_OR_BARE,
        false};
    // https://host/path?key=…&access_token=…: the value only.
    AnchoredRule queryKey{u"[?&]",
                          u"(?i)[?&](?:(?:[a-z0-9]++[_-])*+(?:key|token|secret)|apikey|password|passwd"
                          u"|pwd|sig|signature)=(?<secret>[^&#\\p{White_Space}]++)",
                          false};
    // scheme://user:password@host: the password only.
    AnchoredRule urlPassword{u"://", u"://[^/:@\\p{White_Space}]*+:(?<secret>[^/@\\p{White_Space}]++)@", false};
    // mysql … -p<password>: found by SecretRedactor; this names only the command.
    QRegularExpression mysql = compile(u"(?i)mysql");
    AnchoredPattern dashPValue = SecretPattern::anchored(u"-p" QUOTED_OR_BARE);
    // Slack's tokens: "xoxb-", "xoxp-" and the other "xox?-" forms, then digits, letters
    // and hyphens.
    AnchoredRule slackToken{u"xox[abcdeprs]-", u"{<b}xox[abcdeprs]-[A-Za-z0-9-]{10,}+", true};
    // Hugging Face access tokens ("hf_hub" and other names with "_" after it are none).
    AnchoredRule huggingFaceToken{u"hf_", u"{<b}hf_[A-Za-z0-9]{30,}+", true};
    // Groq keys, also where no name introduces them.
    AnchoredRule groqKey{u"gsk_", u"{<b}gsk_[A-Za-z0-9]{20,}+", true};
    // PGPASSWORD=… in front of psql: the value only. The name is one word, so the
    // NAME_PASSWORD form does not reach it.
    AnchoredRule pgPassword{u"(?i)pgpassword",
                            u"(?i){<b}pgpassword[\"']?[ \\t]*+[:=][ \\t]*+" QUOTED_OR_BARE, true};
    // A JSON Web Token: a header and a claims part in base64url, the header beginning
    // '{"' ("eyJ"), and the signature. Found by SecretRedactor, which skips the run
    // of base64url characters a failed candidate stands in.
    QRegularExpression jwtStart = compile(u"eyJ");
    AnchoredPattern jwt = SecretPattern::anchored(u"{<b}eyJ[A-Za-z0-9_-]{10,}+\\.[A-Za-z0-9_-]{10,}+\\.[A-Za-z0-9_-]*+");
    // "Basic" and credentials in base64; whether they are credentials (they decode to
    // "user:password") SecretRedactor checks, so that "Basic auth is off" stays.
    AnchoredRule basicCredentials{u"(?i)basic",
                                  u"(?i){<b}basic{s}++(?<secret>[A-Za-z0-9+/]{4,}+={0,2}+)(?![A-Za-z0-9+/=_-])",
                                  true};
    // curl … -u user:password, --user user:password: the password only; a user alone
    // (curl then asks for the password) stays. Found by SecretRedactor, which names the
    // command; this is the option at one argument's start.
    QRegularExpression curl = compile(u"curl");
    AnchoredPattern curlUser = SecretPattern::anchored(
        u"(?:-u|--user(?=[ \\t=]))[ \\t=]*+"
        u"(?|'[^':\\n\\r]*+:([^'\\n\\r]++)'|\"[^\":\\n\\r]*+:([^\"\\n\\r]++)\""
        u"|[^\\p{White_Space}'\";|&:]*+:([^\\p{White_Space};|&]++))");
    // echo <password> | sudo -S …: the echoed password.
    AnchoredRule sudoStdin{
        u"echo",
        u"{<b}echo[ \\t]++(?:-[neE]++[ \\t]++)?+"
        u"(?<secret>\"[^\"\\n\\r]*+\"|'[^'\\n\\r]*+'|[^\\p{White_Space}|;&'\"]++)[ \\t]*+\\|[ \\t]*+sudo"
        u"(?=(?:[ \\t]++-[A-Za-z]++)*?[ \\t]++(?:-[A-RT-Za-z]*+S[A-Za-z]*+|--stdin)(?![^\\p{White_Space}]))",
        true};
    // The body of a PEM private key, between its BEGIN and END lines (which stay); a
    // body cut off before its END line up to the end of its base64 lines. Certificates
    // and public keys are no secret and stay whole.
    // PGP's "PRIVATE KEY BLOCK", the SSH2 armour with four dashes and spaces, and
    // OpenVPN's static key are the same kind of block.
    QRegularExpression pemBegin = compile(u"-----BEGIN (?:(?!PRIVATE )[A-Z0-9]++ )*+PRIVATE KEY(?: BLOCK)?+-----"
                                          u"|---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----"
                                          u"|-----BEGIN OpenVPN Static key V1-----");
    QRegularExpression pemEnd = compile(u"-----END (?:(?!PRIVATE )[A-Z0-9]++ )*+PRIVATE KEY(?: BLOCK)?+-----"
                                        u"|---- END SSH2 ENCRYPTED PRIVATE KEY ----"
                                        u"|-----END OpenVPN Static key V1-----");
    // "password" as ICU's whole word with a value after it, for the tails above.
    QRegularExpression passwordWord = compile(u"(?i)pa{ss}word");
    AnchoredPattern passwordValue = SecretPattern::anchored(u"(?i){<b}pa{ss}word{b>}{s}++{S}++");
};

#undef QUOTED_OR_BARE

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

// The keyword must be the last part of a name ("GITHUB_TOKEN", "token", "accessToken"),
// not the end of a longer word ("mytoken", "mytokén").
bool endsName(const QString& text, qsizetype keyword)
{
    if (keyword == 0 || text.at(keyword - 1) == u'_')
        return true;
    const char16_t previous = text.at(keyword - 1).unicode();
    const char16_t first = text.at(keyword).unicode();
    if (((previous >= u'a' && previous <= u'z') || (previous >= u'0' && previous <= u'9')) && first >= u'A'
        && first <= u'Z')
        return true;
    if (const auto ascii = RedactionPass::asciiWordStart(text, keyword))
        return *ascii;
    const QChar before = text.at(keyword - 1);
    return !before.isLetterOrNumber() && !before.isMark() && before.category() != QChar::Other_Format;
}

QString passNamedAssignments(const QString& text, const AnchoredRule& rule)
{
    return RedactionPass::run(
        text, rule.keyword,
        [&rule](const QString& t, const Candidate& c) {
            return endsName(t, c.start) ? rule.matchAt(t, c) : Outcome::none();
        },
        SecretRedactor::kReplacement);
}

bool endsCommand(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u';' || c == u'|' || c == u'&';
}

// "-p" glued to its value, as its own argument, later in the same mysql command. A
// command without one is read once: later "mysql" words in it are skipped.
QString passMysqlPasswords(const QString& text, const Rules& all)
{
    return RedactionPass::run(
        text, all.mysql,
        [&all](const QString& t, const Candidate& c) {
            if (RedactionPass::asciiWordStart(t, c.start) == false)
                return Outcome::none();
            for (qsizetype i = c.end; i < t.size(); ++i) {
                if (endsCommand(t.at(i)))
                    return Outcome::none(i);
                if (t.at(i) != u'-' || !t.at(i - 1).isSpace() || i + 2 >= t.size() || t.at(i + 1) != u'p'
                    || t.at(i + 2).isSpace())
                    continue;
                const AnchoredPattern::Match m = all.dashPValue.matchAt(t, i);
                if (m.hasMatch())
                    return Outcome::mask(m.capturedStart(1), m.capturedEnd(1), m.capturedEnd());
            }
            return Outcome::none(t.size());
        },
        SecretRedactor::kReplacement);
}

bool isBase64Url(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
}

// A token's run of base64url characters is read once: when no token begins at its first
// "eyJ", none begins at a later one in the same run (it ends at the same place), so the
// search goes on after the run.
QString passJsonWebTokens(const QString& text, const Rules& all)
{
    return RedactionPass::run(
        text, all.jwtStart,
        [&all](const QString& t, const Candidate& c) {
            if (RedactionPass::asciiWordStart(t, c.start) == false)
                return Outcome::none();
            const AnchoredPattern::Match m = all.jwt.matchAt(t, c.start);
            if (m.hasMatch())
                return Outcome::mask(c.start, m.capturedEnd(), m.capturedEnd());
            qsizetype runEnd = c.end;
            while (runEnd < t.size() && isBase64Url(t.at(runEnd)))
                ++runEnd;
            return Outcome::none(runEnd);
        },
        SecretRedactor::kReplacement);
}

// Basic credentials are "user:password" in base64: what does not decode to a text with a
// colon is a word after "Basic", not a secret.
QString passBasicCredentials(const QString& text, const AnchoredRule& rule)
{
    return RedactionPass::run(
        text, rule.keyword,
        [&rule](const QString& t, const Candidate& c) {
            const Outcome outcome = rule.matchAt(t, c);
            if (!outcome.matched)
                return outcome;
            const QStringView encoded = QStringView(t).mid(outcome.maskStart, outcome.maskEnd - outcome.maskStart);
            return SecretForms::decodesToCredentials(encoded.toLatin1()) ? outcome : Outcome::none();
        },
        SecretRedactor::kReplacement);
}

// "-u" or "--user" as an argument of the same curl command. A command without one is
// read once: later "curl" words in it are skipped.
QString passCurlPasswords(const QString& text, const Rules& all)
{
    return RedactionPass::run(
        text, all.curl,
        [&all](const QString& t, const Candidate& c) {
            if (RedactionPass::asciiWordStart(t, c.start) == false || c.end >= t.size() || !t.at(c.end).isSpace())
                return Outcome::none();
            for (qsizetype i = c.end; i < t.size(); ++i) {
                if (endsCommand(t.at(i)))
                    return Outcome::none(i);
                if (t.at(i) != u'-' || !t.at(i - 1).isSpace())
                    continue;
                const AnchoredPattern::Match m = all.curlUser.matchAt(t, i);
                if (m.hasMatch())
                    return Outcome::mask(m.capturedStart(1), m.capturedEnd(1), m.capturedEnd());
            }
            return Outcome::none(t.size());
        },
        SecretRedactor::kReplacement);
}

bool isBase64OrSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/'
        || u == u'=' || c.isSpace();
}

// The END line is looked for once per text and again only after the last one found has
// been passed, so many BEGIN lines cost one reading of the text.
QString passPrivateKeyBodies(const QString& text, const Rules& all)
{
    qsizetype searchedFrom = -1;
    qsizetype nextEnd = -1; // where the END line found begins; -1: none after searchedFrom
    return RedactionPass::run(
        text, all.pemBegin,
        [&](const QString& t, const Candidate& c) {
            if (searchedFrom < 0 || (nextEnd >= 0 && nextEnd < c.end)) {
                const QRegularExpressionMatch end =
                    all.pemEnd.match(t, c.end, QRegularExpression::NormalMatch, RedactionPass::kMatchOptions);
                searchedFrom = c.end;
                nextEnd = end.hasMatch() ? end.capturedStart() : -1;
            }
            qsizetype bodyEnd = nextEnd;
            if (bodyEnd < 0) {
                bodyEnd = c.end;
                while (bodyEnd < t.size() && isBase64OrSpace(t.at(bodyEnd)))
                    ++bodyEnd;
            }
            qsizetype start = c.end;
            while (start < bodyEnd && t.at(start).isSpace())
                ++start;
            qsizetype end = bodyEnd;
            while (end > start && t.at(end - 1).isSpace())
                --end;
            if (start == end)
                return Outcome::none(bodyEnd);
            return Outcome::mask(start, end, bodyEnd);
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
        "password", "login", "user", "api",  "token", "secret", "pass",  "pwd", "here", "root@", "admin@",
        "vodozev@", "sshpass", "sk-", "bearer", "aiza", "gh", "key", "passw", "?", "&", "://", "mysql",
        "xox", "hf_", "gsk_", "pgpassword", "eyj", "basic", "curl", "echo", "-----begin", "---- begin", "github_pat_",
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
    run(KeywordFilter::words({"sk-"}), anchored(r.providerKey));
    run(KeywordFilter::words({"aiza"}), anchored(r.googleKey));
    run(KeywordFilter::words({"gh", "github_pat_"}), anchored(r.gitHubToken));
    run(KeywordFilter::words({"key", "token", "secret", "passw"}),
        [&r](const QString& t) { return passNamedAssignments(t, r.namedAssignment); });
    run(KeywordFilter::words({"?", "&"}), anchored(r.queryKey));
    run(KeywordFilter::words({"://"}), anchored(r.urlPassword));
    run(KeywordFilter::words({"mysql"}), [&r](const QString& t) { return passMysqlPasswords(t, r); });
    run(KeywordFilter::words({"xox"}), anchored(r.slackToken));
    run(KeywordFilter::words({"hf_"}), anchored(r.huggingFaceToken));
    run(KeywordFilter::words({"gsk_"}), anchored(r.groqKey));
    run(KeywordFilter::words({"pgpassword"}), anchored(r.pgPassword));
    run(KeywordFilter::words({"eyj"}), [&r](const QString& t) { return passJsonWebTokens(t, r); });
    run(KeywordFilter::words({"basic"}), [&r](const QString& t) { return passBasicCredentials(t, r.basicCredentials); });
    run(KeywordFilter::words({"curl"}), [&r](const QString& t) { return passCurlPasswords(t, r); });
    run(KeywordFilter::words({"echo"}), anchored(r.sudoStdin));
    run(KeywordFilter::words({"-----begin", "---- begin"}), [&r](const QString& t) { return passPrivateKeyBodies(t, r); });
    // Then every further credential form, in one reading of the text.
    return SecretForms::mask(result, kReplacement);
}

void prepare()
{
    // A short text with a name that introduces a value reaches every table.
    (void)redact(QStringLiteral("password=prepare token=prepare"));
}

} // namespace SecretRedactor
